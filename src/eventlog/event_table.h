// The event table: data rows of four UTF-8 cells, the current row, EventCount, TableSaved, the
// count label and the enabling of the table commands. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/event_row.h"
#include "eventlog/event_table_observer.h"
#include "eventlog/popup_state.h"

namespace sky {

class EventTable {
 public:
  EventTable();

  // Not owned; may be null. Receives every notification from then on.
  void SetObserver(EventTableObserver* observer) { observer_ = observer; }

  int32_t EventCount() const { return eventCount_; }
  bool TableSaved() const { return tableSaved_; }
  void SetTableSaved(bool saved) { tableSaved_ = saved; }

  // Data rows in the grid: max(EventCount, 1). Rows are numbered from 1.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const EventRow& Row(int row) const { return rows_[static_cast<size_t>(row - 1)]; }
  const std::string& Cell(int row, EventColumn column) const { return Row(row)[column]; }

  int CurrentRow() const { return currentRow_; }
  // Selects a data row (clamped to 1..RowCount); a change shows the row's file.
  void SetCurrentRow(int row);

  // " Всего событий: N", or without the leading blank right after a load.
  std::string CountLabel() const;

  const PopupState& Popup() const { return popup_; }
  void popupenable();
  void popupdisable();
  // popupdisable, then "Начать новую таблицу" and "Загрузить таблицу из файла" offered again.
  void PopupForEmptyTable();

  // eventtableClick: shows the current row's file when the table is not empty.
  void eventtableClick();

  // One counted event: EventCount rises and its row is appended in the same step. An empty mark
  // optional leaves column 3 as it is (audio files not kept).
  void AppendEventRow(std::string name, std::string durationText, std::optional<std::string> mark);

  // Removes the current event (the question and the audio file are the caller's). Does nothing
  // and returns false when the table is empty.
  bool DeleteCurrentRow();

  // Back to one empty data row, EventCount 0, saved, label with the leading blank.
  void Clear();

  // Replaces all rows with loaded ones (at least one); the label loses its leading blank and the
  // current row keeps its position within the new rows. TableSaved is left to the caller.
  void SetLoadedRows(std::vector<EventRow> rows);

  // Column 3 of data row `row`. Call NotifyTableReset after a batch of changes.
  void SetAudioMark(int row, std::string mark);
  void NotifyTableReset();

  EventTableObserver* Observer() const { return observer_; }

 private:
  void SetPopup(const PopupState& state);

  std::vector<EventRow> rows_;
  int32_t eventCount_ = 0;
  int currentRow_ = 1;
  bool tableSaved_ = true;
  bool labelAfterLoad_ = false;
  PopupState popup_;
  EventTableObserver* observer_ = nullptr;
};

}  // namespace sky
