// What the listeners of the event table (the grid's model, the chart, the signal view, the menu)
// are told about its changes. Every call comes on the main thread.
#pragma once

#include <string_view>

namespace sky {

enum class TableChangeKind { RowsInserted, RowsRemoved, CellChanged, Reset };

// Rows are numbered from 1 and are the table's events only: an empty table has no rows.
struct TableChange {
  static constexpr int kAllColumns = -1;

  TableChangeKind kind = TableChangeKind::Reset;
  int first = 0;             // first row concerned (RowsInserted: where the new rows go)
  int count = 0;             // rows concerned; 0 for Reset
  int column = kAllColumns;  // CellChanged: the one column that changed, or kAllColumns

  friend bool operator==(const TableChange&, const TableChange&) = default;
};

// A listener overrides what it needs; every method has an empty default.
class EventTableListener {
 public:
  virtual ~EventTableListener() = default;

  // Before rows are inserted or removed, or before a reset; the table still shows the old rows.
  // Not sent for CellChanged, whose rows stay where they are.
  virtual void TableAboutToChange(const TableChange&) {}
  // After every change, with the same description as the notice before it.
  virtual void TableChanged(const TableChange&) {}

  // The audio file of row `row` should be shown in the signal view (the table is not empty).
  virtual void ShowRowFile(int /*row*/) {}
  // The signal view should be cleared.
  virtual void ClearSignalView() {}
  // An event was appended: the hourly chart grows by it when its automatic update is on.
  virtual void ChartEventAppended(std::string_view /*name*/) {}
  // The hourly chart should be rebuilt from the whole table.
  virtual void ChartRebuilt() {}
  // The enabled state of the table commands changed.
  virtual void PopupChanged() {}
};

}  // namespace sky
