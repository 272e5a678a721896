// What the window is told about changes of the event table; every call comes on the main thread.
#pragma once

#include <string_view>

namespace sky {

class EventTableObserver {
 public:
  virtual ~EventTableObserver() = default;

  // The audio file of data row `row` should be shown in the signal view (the table is not empty).
  virtual void ShowRowFile(int row) = 0;
  // Data row `row` got a new event; `inserted` is false when the empty row 1 was filled.
  virtual void RowAppended(int row, bool inserted) = 0;
  // Rows were removed, replaced or changed in place: redraw the whole grid.
  virtual void TableReset() = 0;
  // The hourly chart grows by the event `name` (when its automatic update is on).
  virtual void UpdateChartForEvent(std::string_view name) = 0;
  // The hourly chart is rebuilt from the table.
  virtual void RebuildChart() = 0;
  // The signal view is cleared.
  virtual void ClearSignalView() = 0;
  // The enabled state of the table commands changed.
  virtual void PopupChanged() = 0;
};

}  // namespace sky
