// One data row of the event table: four text cells (number, name, duration, audio mark), UTF-8.
// EventRow owns its texts and is how a row is built; EventRowView reads a stored one.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sky {

enum EventColumn { kNumberColumn = 0, kNameColumn = 1, kDurationColumn = 2, kMarkColumn = 3 };

using EventRow = std::array<std::string, 4>;

// The four cells of a row kept in an EventRows store. The texts stay valid while the store
// is not changed other than by appending.
class EventRowView {
 public:
  EventRowView() = default;
  explicit EventRowView(const std::array<std::string_view, 4>& cells) : cells_(cells) {}

  std::string_view operator[](size_t column) const { return cells_[column]; }
  EventRow Copy() const {
    return {std::string(cells_[0]), std::string(cells_[1]), std::string(cells_[2]),
            std::string(cells_[3])};
  }

  friend bool operator==(const EventRowView& a, const EventRowView& b) {
    return a.cells_ == b.cells_;
  }
  friend bool operator==(const EventRowView& a, const EventRow& b) {
    return a.cells_[0] == b[0] && a.cells_[1] == b[1] && a.cells_[2] == b[2] && a.cells_[3] == b[3];
  }

 private:
  std::array<std::string_view, 4> cells_;
};

}  // namespace sky
