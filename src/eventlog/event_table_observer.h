// What the event table tells its listeners (the grid's model, the hourly chart, the signal view,
// the menu): which rows changed, which row is current and which commands are available. The
// notices say what happened to the table; what a listener makes of it is its own. Every call
// comes on the main thread.
#pragma once

#include "eventlog/popup_state.h"

namespace sky {

enum class TableChangeKind { kRowsInserted, kRowsRemoved, kCellChanged, kReset };

// Rows are numbered from 1 and are the table's events only: an empty table has no rows.
struct TableChange {
  static constexpr int kAllColumns = -1;

  TableChangeKind kind = TableChangeKind::kReset;
  int first = 0;             // first row concerned (kRowsInserted: where the new rows go)
  int count = 0;             // rows concerned; 0 for kReset
  int column = kAllColumns;  // kCellChanged: the one column that changed, or kAllColumns

  friend bool operator==(const TableChange&, const TableChange&) = default;
};

// A listener overrides what it needs; every method has an empty default.
class EventTableListener {
 public:
  virtual ~EventTableListener() = default;

  // Before rows are inserted or removed, or before a reset; the table still shows the old rows.
  // Not sent for kCellChanged, whose rows stay where they are.
  virtual void TableAboutToChange(const TableChange&) {}
  // After every change, with the same description as the notice before it.
  virtual void TableChanged(const TableChange&) {}

  // Row `row` (1..RowCount, the table has events) is the current one: told when the current row
  // moves, and again when it is chosen anew (a click on it, a command that puts it forward).
  virtual void CurrentRowChosen(int /*row*/) {}
  // The table commands available now changed to `commands`.
  virtual void CommandsChanged(const PopupState& /*commands*/) {}
};

}  // namespace sky
