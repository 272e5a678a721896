/*
 * Packs rows into byte records and reads them back as views into the blocks, without copying
 * texts. New and resized rows go through Write, which sizes the record, has Allocate reserve that
 * many bytes and fills them; RecordBytes, Write and ReadRecord must therefore agree on the layout.
 * Replaced and erased records are only counted as waste, until SqueezeIfWasteful rebuilds the
 * store from the rows in use.
 */
#include "eventlog/event_rows.h"

#include <cstring>
#include <stdexcept>

namespace sky {
namespace {

constexpr unsigned char kLongCell = 255;
constexpr size_t kLongLengthBytes = 4;
// Below this much waste a squeeze would cost more than the memory it gives back.
constexpr size_t kWasteWorthSqueezing = size_t{1} << 20;

// The byte 255 is the marker, so a 254-byte cell needs one length byte and a 255-byte cell five.
size_t LengthBytes(size_t length) { return length < kLongCell ? 1 : 1 + kLongLengthBytes; }

size_t RecordBytes(const std::array<std::string_view, 4>& cells) {
  size_t bytes = 0;
  for (const std::string_view cell : cells) bytes += LengthBytes(cell.size()) + cell.size();
  return bytes;
}

// Reads the record at `at` into cells and returns its size in bytes.
size_t ReadRecord(const char* at, std::array<std::string_view, 4>& cells) {
  const char* p = at;
  for (std::string_view& cell : cells) {
    // Plain char may be signed: without the cast a length of 200 could come out negative and turn
    // into a huge size.
    size_t length = static_cast<unsigned char>(*p++);
    if (length == kLongCell) {
      uint32_t longLength = 0;
      std::memcpy(&longLength, p, kLongLengthBytes);
      p += kLongLengthBytes;
      length = longLength;
    }
    cell = std::string_view(p, length);
    p += length;
  }
  return static_cast<size_t>(p - at);
}

std::array<std::string_view, 4> Views(const EventRow& row) {
  return {row[0], row[1], row[2], row[3]};
}

}  // namespace

EventRows::EventRows(std::initializer_list<EventRow> rows)
    : EventRows(std::span<const EventRow>(rows.begin(), rows.size())) {}

EventRows::EventRows(std::span<const EventRow> rows) {
  addresses_.reserve(rows.size());
  for (const EventRow& row : rows) Append(row);
}

EventRows EventRows::Clone() const {
  EventRows copy;
  copy.addresses_.reserve(size());
  for (const EventRowView row : *this) {
    copy.Append({row[0], row[1], row[2], row[3]});
  }
  return copy;
}

// The high 16 bits pick the block, the low 16 the offset: 0x00020010 is byte 16 of block 2.
const char* EventRows::RecordAt(uint32_t address) const {
  return blocks_[address >> kOffsetBits].get() + (address & (kBlockBytes - 1));
}

EventRowView EventRows::operator[](size_t index) const {
  std::array<std::string_view, 4> cells;
  ReadRecord(RecordAt(addresses_[index]), cells);
  return EventRowView(cells);
}

std::string_view EventRows::Cell(size_t index, EventColumn column) const {
  return (*this)[index][column];
}

uint32_t EventRows::Allocate(size_t bytes, char*& at) {
  // The block number has 16 bits in an address, so there can be at most 65536 blocks.
  if (blocks_.size() >= (size_t{1} << (32 - kOffsetBits))) {
    throw std::length_error("event table: too many rows to keep in memory");
  }
  if (bytes > kBlockBytes) {
    // A record larger than a block gets a block of its own; the next record starts a new one.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    // StoredBytes already counts kBlockBytes for this block, so only the excess is added: 34464
    // for a record of 100000 bytes.
    largeBytes_ += bytes - kBlockBytes;
    used_ = kBlockBytes;
    at = blocks_.back().get();
    return static_cast<uint32_t>((blocks_.size() - 1) << kOffsetBits);
  }
  // A record never spans two blocks: with 6 bytes left, one of 10 opens a new block. The initial
  // used_ brings the first record here too.
  if (kBlockBytes - used_ < bytes) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    used_ = 0;
  }
  at = blocks_.back().get() + used_;
  const auto address = static_cast<uint32_t>(((blocks_.size() - 1) << kOffsetBits) | used_);
  used_ += bytes;
  return address;
}

uint32_t EventRows::Write(const std::array<std::string_view, 4>& cells, size_t* recordBytes) {
  const size_t bytes = RecordBytes(cells);
  if (recordBytes) *recordBytes = bytes;
  char* at = nullptr;
  const uint32_t address = Allocate(bytes, at);
  for (const std::string_view cell : cells) {
    if (cell.size() < kLongCell) {
      *at++ = static_cast<char>(cell.size());
    } else {
      *at++ = static_cast<char>(kLongCell);
      const auto length = static_cast<uint32_t>(cell.size());
      std::memcpy(at, &length, kLongLengthBytes);
      at += kLongLengthBytes;
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!cell.empty()) std::memcpy(at, cell.data(), cell.size());
    at += cell.size();
  }
  return address;
}

void EventRows::Append(const std::array<std::string_view, 4>& cells) {
  if (size() >= UINT32_MAX) throw std::length_error("event table: too many rows");
  const uint32_t address = Write(cells, nullptr);
  // Added only after the record is written, so a throw from Write leaves the rows as they were.
  addresses_.push_back(address);
}

void EventRows::Append(const EventRow& row) { Append(Views(row)); }

void EventRows::SetCell(size_t index, EventColumn column, std::string_view text) {
  std::array<std::string_view, 4> cells;
  const char* record = RecordAt(addresses_[index]);
  const size_t oldBytes = ReadRecord(record, cells);
  // The address stays and no waste arises; text may overlap this record, hence memmove.
  if (cells[column].size() == text.size()) {
    // The cell's place in its record fits the new text exactly.
    std::memmove(const_cast<char*>(cells[column].data()), text.data(), text.size());
    return;
  }
  cells[column] = text;
  // The old record stays where it is until the new one is written: text may point into it.
  addresses_[index] = Write(cells, nullptr);
  wasteBytes_ += oldBytes;
  SqueezeIfWasteful();
}

void EventRows::Erase(size_t index) {
  std::array<std::string_view, 4> cells;
  wasteBytes_ += ReadRecord(RecordAt(addresses_[index]), cells);
  addresses_.erase(addresses_.begin() + static_cast<std::ptrdiff_t>(index));
  if (addresses_.empty()) return Clear();
  SqueezeIfWasteful();
}

void EventRows::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  addresses_.clear();
  addresses_.shrink_to_fit();
  // Marks the last block as full, so the next record opens one instead of using back() on an empty
  // list.
  used_ = kBlockBytes;
  largeBytes_ = 0;
  wasteBytes_ = 0;
}

void EventRows::SqueezeIfWasteful() {
  // With 3 MiB stored, 1 MiB of waste stays and 1.5 MiB is squeezed out. Cloning briefly holds
  // both stores and ends the life of earlier views.
  if (wasteBytes_ < kWasteWorthSqueezing || wasteBytes_ < StoredBytes() / 2) return;
  *this = Clone();
}

}  // namespace sky
