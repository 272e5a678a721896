#include "eventlog/event_table.h"

#include <algorithm>
#include <utility>

namespace sky {

void EventTable::AddListener(EventTableListener* listener) {
  if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
    return;
  }
  listeners_.push_back(listener);
}

void EventTable::RemoveListener(EventTableListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // While a notice walks the list, erasing would shift the listeners still to be told.
  if (notifying_ > 0) {
    *it = nullptr;
  } else {
    listeners_.erase(it);
  }
}

template <typename Call>
void EventTable::Notify(const Call& call) {
  ++notifying_;
  // Indexes, not iterators: a listener added during the notice may grow the list.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    if (EventTableListener* listener = listeners_[i]) call(*listener);
  }
  if (--notifying_ == 0) std::erase(listeners_, nullptr);
}

void EventTable::NotifyBefore(const TableChange& change) {
  Notify([&](EventTableListener& l) { l.TableAboutToChange(change); });
}

void EventTable::NotifyAfter(const TableChange& change) {
  Notify([&](EventTableListener& l) { l.TableChanged(change); });
}

void EventTable::SetCurrentRow(int row) {
  row = std::clamp(row, 1, std::max(RowCount(), 1));
  if (row == currentRow_) return;
  currentRow_ = row;
  NotifyCurrentRow();
}

std::string EventTable::CountLabel() const {
  return (labelAfterLoad_ ? "Всего событий: " : " Всего событий: ") + std::to_string(EventCount());
}

void EventTable::SetPopup(const PopupState& state) {
  if (state == popup_) return;
  popup_ = state;
  const PopupState commands = popup_;
  Notify([&commands](EventTableListener& l) { l.CommandsChanged(commands); });
}

void EventTable::EnableTableCommands() {
  PopupState state = popup_;
  state.DelAllEvent = true;
  state.Loadfile = true;
  if (EventCount() != 0) {
    state.SaveFile = true;
    state.DelEvent = true;
    state.Report = true;
  }
  SetPopup(state);
}

void EventTable::DisableTableCommands() { SetPopup(PopupState{false, false, false, false, false}); }

void EventTable::PopupForEmptyTable() { SetPopup(PopupState{true, true, false, false, false}); }

void EventTable::ChooseCurrentRowAgain() { NotifyCurrentRow(); }

void EventTable::NotifyCurrentRow() {
  if (rows_.empty()) return;
  const int row = currentRow_;
  Notify([row](EventTableListener& l) { l.CurrentRowChosen(row); });
}

void EventTable::AppendEventRow(std::string name, std::string durationText,
                                std::optional<std::string> mark) {
  const int last = RowCount() + 1;
  const TableChange change{TableChangeKind::kRowsInserted, last, 1, TableChange::kAllColumns};
  NotifyBefore(change);
  const std::string number = std::to_string(last);
  rows_.Append({number, name, durationText, mark ? std::string_view(*mark) : std::string_view()});
  labelAfterLoad_ = false;
  tableSaved_ = false;
  NotifyAfter(change);
  SetCurrentRow(last);
  // The first event lands in row 1, which is already current, so no row change tells of it.
  if (last == 1) NotifyCurrentRow();
}

bool EventTable::DeleteCurrentRow() {
  if (rows_.empty()) return false;
  const int removed = currentRow_;
  const TableChange change{TableChangeKind::kRowsRemoved, removed, 1, TableChange::kAllColumns};
  NotifyBefore(change);
  rows_.Erase(static_cast<size_t>(removed - 1));
  labelAfterLoad_ = false;
  if (rows_.empty()) {
    currentRow_ = 1;
    NotifyAfter(change);
    PopupForEmptyTable();
    tableSaved_ = true;
    return true;
  }
  tableSaved_ = false;
  currentRow_ = std::min(removed, RowCount());
  // The rows below move up as they were; their new numbers are a change of their own, so that a
  // listener sees the moved rows unchanged first.
  NotifyAfter(change);
  for (int row = removed; row <= RowCount(); ++row) {
    rows_.SetCell(static_cast<size_t>(row - 1), kNumberColumn, " " + std::to_string(row));
  }
  const int renumbered = RowCount() - removed + 1;
  if (renumbered > 0) {
    NotifyAfter(TableChange{TableChangeKind::kCellChanged, removed, renumbered, kNumberColumn});
  }
  NotifyCurrentRow();
  return true;
}

void EventTable::Clear() {
  const TableChange change{TableChangeKind::kReset, 0, 0, TableChange::kAllColumns};
  NotifyBefore(change);
  rows_.Clear();
  currentRow_ = 1;
  tableSaved_ = true;
  labelAfterLoad_ = false;
  NotifyAfter(change);
}

void EventTable::SetLoadedRows(EventRows rows) {
  if (rows.empty()) return Clear();
  const TableChange change{TableChangeKind::kReset, 0, 0, TableChange::kAllColumns};
  NotifyBefore(change);
  rows_ = std::move(rows);
  currentRow_ = std::min(currentRow_, RowCount());
  labelAfterLoad_ = true;
  NotifyAfter(change);
}

void EventTable::SetAudioMarks(const std::function<std::string(const EventRowView&)>& markOf) {
  if (rows_.empty()) return;
  // In place: a mark of the same length is written over the old one, and only the rows whose
  // mark changes length are written again, so no second store of the rows is built.
  for (size_t index = 0; index < rows_.size(); ++index) {
    const std::string mark = markOf(rows_[index]);
    if (rows_.Cell(index, kMarkColumn) != mark) rows_.SetCell(index, kMarkColumn, mark);
  }
  NotifyAfter(TableChange{TableChangeKind::kCellChanged, 1, RowCount(), kMarkColumn});
}

}  // namespace sky
