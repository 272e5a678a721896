// The rows of an event table, kept compactly: a station keeps a month of events in memory and a
// loaded table may hold millions, so a row costs its texts plus a few bytes instead of four
// strings of their own.
//
// Each row is one record in a chain of fixed blocks: a length byte per cell (255 and four more
// bytes for a longer cell) followed by the cell texts. A row is found through a 32-bit address
// (block and offset). Blocks never move, so appending keeps earlier views valid; any other
// change may move rows. A changed cell of the same length is written in place; otherwise the
// row is written again at the end and its old record becomes waste, which is squeezed out once
// it outweighs the rows still in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "eventlog/event_row.h"

namespace sky {

class EventRows {
 public:
  EventRows() = default;
  EventRows(std::initializer_list<EventRow> rows);
  explicit EventRows(std::span<const EventRow> rows);
  // Rows built one by one elsewhere (a test's or a benchmark's table) are taken as they are.
  EventRows(const std::vector<EventRow>& rows)
      : EventRows(std::span<const EventRow>(rows)) {}  // NOLINT
  EventRows(EventRows&&) noexcept = default;
  EventRows& operator=(EventRows&&) noexcept = default;
  // Copies are explicit: a table of millions of events should not be copied by accident.
  EventRows(const EventRows&) = delete;
  EventRows& operator=(const EventRows&) = delete;
  EventRows Clone() const;

  size_t size() const { return addresses_.size(); }
  bool empty() const { return addresses_.empty(); }
  // index counts from 0.
  EventRowView operator[](size_t index) const;
  std::string_view Cell(size_t index, EventColumn column) const;

  void Append(const std::array<std::string_view, 4>& cells);
  void Append(const EventRow& row);
  void SetCell(size_t index, EventColumn column, std::string_view text);
  void Erase(size_t index);
  void Clear();
  void Reserve(size_t rows) { addresses_.reserve(rows); }

  // Bytes held for the texts, records no longer used included.
  size_t StoredBytes() const { return blocks_.size() * kBlockBytes + largeBytes_; }

  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = EventRowView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = EventRowView;

    Iterator() = default;
    Iterator(const EventRows* rows, size_t index) : rows_(rows), index_(index) {}
    EventRowView operator*() const { return (*rows_)[index_]; }
    EventRowView operator[](difference_type n) const { return (*rows_)[index_ + n]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++index_;
      return old;
    }
    Iterator& operator--() {
      --index_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator old = *this;
      --index_;
      return old;
    }
    Iterator& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      index_ -= n;
      return *this;
    }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

   private:
    const EventRows* rows_ = nullptr;
    size_t index_ = 0;
  };

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  static constexpr size_t kOffsetBits = 16;
  static constexpr size_t kBlockBytes = size_t{1} << kOffsetBits;

  // Where a record of `bytes` bytes goes; a record larger than a block gets one of its own.
  uint32_t Allocate(size_t bytes, char*& at);
  const char* RecordAt(uint32_t address) const;
  uint32_t Write(const std::array<std::string_view, 4>& cells, size_t* recordBytes);
  void SqueezeIfWasteful();

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<uint32_t> addresses_;  // one per row
  size_t used_ = kBlockBytes;        // bytes used in the last block; full before the first
  size_t largeBytes_ = 0;            // bytes beyond kBlockBytes in blocks of one large record
  size_t wasteBytes_ = 0;            // bytes of records no row uses any more
};

}  // namespace sky
