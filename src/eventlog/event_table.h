// The event table: the events as rows of four UTF-8 cells, the current row, EventCount,
// TableSaved, the count label and the enabling of the table commands. The rows are the events
// alone; the empty row that a grid shows for an empty table belongs to the grid's adapter.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/event_row.h"
#include "eventlog/event_rows.h"
#include "eventlog/event_table_observer.h"
#include "eventlog/popup_state.h"

namespace sky {

class EventTable {
 public:
  EventTable() = default;
  // A copy would tell the original's listeners about rows they do not show.
  EventTable(const EventTable&) = delete;
  EventTable& operator=(const EventTable&) = delete;

  // Not owned; each receives every notice from then on, in the order they were added. Adding
  // one twice or removing one that is not there changes nothing. A listener may remove itself
  // (or another) while it is being told something; none may change the rows from a notice.
  void AddListener(EventTableListener* listener);
  void RemoveListener(EventTableListener* listener);

  int32_t EventCount() const { return static_cast<int32_t>(rows_.size()); }
  bool TableSaved() const { return tableSaved_; }
  void SetTableSaved(bool saved) { tableSaved_ = saved; }

  // Rows are numbered from 1; RowCount() == EventCount().
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The views stay valid until the table changes other than by an append.
  EventRowView Row(int row) const { return rows_[static_cast<size_t>(row - 1)]; }
  std::string_view Cell(int row, EventColumn column) const { return Row(row)[column]; }
  const EventRows& Rows() const { return rows_; }

  // The selected row: 1..RowCount, and 1 for an empty table.
  int CurrentRow() const { return currentRow_; }
  // Selects a row (clamped to the rows there are); a change is told as the row chosen.
  void SetCurrentRow(int row);

  // " Всего событий: N", or without the leading blank right after a load.
  std::string CountLabel() const;

  const PopupState& Popup() const { return popup_; }
  // All five table commands offered; the three that act on events only when there are events.
  void EnableTableCommands();
  // None of the five table commands offered.
  void DisableTableCommands();
  // DisableTableCommands, then "Начать новую таблицу" and "Загрузить таблицу из файла" offered
  // again.
  void PopupForEmptyTable();

  // Tells the listeners the current row is chosen again, when the table is not empty.
  void ChooseCurrentRowAgain();

  // One counted event: EventCount rises and its row is appended in the same step. An empty mark
  // optional leaves column 3 empty (audio files not kept).
  void AppendEventRow(std::string name, std::string durationText, std::optional<std::string> mark);

  // Removes the current event (the question and the audio file are the caller's). Does nothing
  // and returns false when the table is empty.
  bool DeleteCurrentRow();

  // No events, saved, label with the leading blank.
  void Clear();

  // Replaces all rows with loaded ones; the label loses its leading blank and the current row
  // keeps its position within the new rows. TableSaved is left to the caller.
  void SetLoadedRows(EventRows rows);

  // Column 3 of every row, from markOf(row); one notice for the whole column.
  void SetAudioMarks(const std::function<std::string(const EventRowView&)>& markOf);

 private:
  template <typename Call>
  void Notify(const Call& call);
  void NotifyBefore(const TableChange& change);
  void NotifyAfter(const TableChange& change);
  void SetPopup(const PopupState& state);
  void NotifyCurrentRow();

  EventRows rows_;
  int currentRow_ = 1;
  bool tableSaved_ = true;
  bool labelAfterLoad_ = false;
  PopupState popup_;
  std::vector<EventTableListener*> listeners_;
  int notifying_ = 0;  // depth of notices under way; removals then only blank the slot
};

}  // namespace sky
