#include "eventlog/event_table.h"

#include <algorithm>
#include <utility>

namespace sky {

EventTable::EventTable() : rows_(1) {}

void EventTable::SetCurrentRow(int row) {
  row = std::clamp(row, 1, RowCount());
  if (row == currentRow_) return;
  currentRow_ = row;
  eventtableClick();
}

std::string EventTable::CountLabel() const {
  return (labelAfterLoad_ ? "Всего событий: " : " Всего событий: ") + std::to_string(eventCount_);
}

void EventTable::SetPopup(const PopupState& state) {
  if (state == popup_) return;
  popup_ = state;
  if (observer_) observer_->PopupChanged();
}

void EventTable::popupenable() {
  PopupState state = popup_;
  state.DelAllEvent = true;
  state.Loadfile = true;
  if (eventCount_ != 0) {
    state.SaveFile = true;
    state.DelEvent = true;
    state.Report = true;
  }
  SetPopup(state);
}

void EventTable::popupdisable() { SetPopup(PopupState{false, false, false, false, false}); }

void EventTable::PopupForEmptyTable() { SetPopup(PopupState{true, true, false, false, false}); }

void EventTable::eventtableClick() {
  if (eventCount_ > 0 && observer_) observer_->ShowRowFile(currentRow_);
}

void EventTable::AppendEventRow(std::string name, std::string durationText,
                                std::optional<std::string> mark) {
  ++eventCount_;
  const bool inserted = eventCount_ > 1;
  if (inserted) rows_.emplace_back();
  EventRow& row = rows_.back();
  row[kNumberColumn] = std::to_string(eventCount_);
  row[kNameColumn] = std::move(name);
  row[kDurationColumn] = std::move(durationText);
  if (mark) row[kMarkColumn] = std::move(*mark);
  const int last = RowCount();
  if (observer_) observer_->RowAppended(last, inserted);
  SetCurrentRow(last);
  labelAfterLoad_ = false;
  tableSaved_ = false;
  // The first event lands in row 1, which is already current, so no row change shows it.
  if (eventCount_ == 1) eventtableClick();
  if (observer_) observer_->UpdateChartForEvent(row[kNameColumn]);
}

bool EventTable::DeleteCurrentRow() {
  if (eventCount_ < 1) return false;
  if (eventCount_ == 1) {
    rows_.assign(1, EventRow{});
    currentRow_ = 1;
    eventCount_ = 0;
    labelAfterLoad_ = false;
    if (observer_) observer_->TableReset();
    PopupForEmptyTable();
    tableSaved_ = true;
    return true;
  }
  const int removed = currentRow_;
  rows_.erase(rows_.begin() + (removed - 1));
  for (int row = removed; row <= RowCount(); ++row) {
    rows_[static_cast<size_t>(row - 1)][kNumberColumn] = " " + std::to_string(row);
  }
  --eventCount_;
  labelAfterLoad_ = false;
  tableSaved_ = false;
  currentRow_ = std::min(removed, RowCount());
  if (observer_) observer_->TableReset();
  eventtableClick();
  return true;
}

void EventTable::Clear() {
  rows_.assign(1, EventRow{});
  rows_.shrink_to_fit();
  currentRow_ = 1;
  eventCount_ = 0;
  tableSaved_ = true;
  labelAfterLoad_ = false;
  if (observer_) observer_->TableReset();
}

void EventTable::SetLoadedRows(std::vector<EventRow> rows) {
  if (rows.empty()) return Clear();
  rows_ = std::move(rows);
  eventCount_ = static_cast<int32_t>(rows_.size());
  currentRow_ = std::min(currentRow_, RowCount());
  labelAfterLoad_ = true;
  if (observer_) observer_->TableReset();
}

void EventTable::SetAudioMark(int row, std::string mark) {
  rows_[static_cast<size_t>(row - 1)][kMarkColumn] = std::move(mark);
}

void EventTable::NotifyTableReset() {
  if (observer_) observer_->TableReset();
}

}  // namespace sky
