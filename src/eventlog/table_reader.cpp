/*
 * Decodes a table image as it arrives: a 4-byte little-endian record count, then records of three
 * strings in CP1251, each after a length byte. ReadTableFile feeds pieces to TableImageReader
 * until the file ends or the reader wants no more, and rows go to the sink one at a time. Once
 * over_ is set the status is final; an image that ends before that is too short or damaged.
 */
#include "eventlog/table_reader.h"

#include "common/cp1251.h"
#include "common/little_endian.h"
#include "common/piece_reader.h"

namespace sky {
namespace {

constexpr size_t kCountBytes = 4;
// Three length bytes of zero, a record of empty strings, are the smallest record.
constexpr size_t kMinRecordBytes = 3;
constexpr int kStoredColumns = 3;

}  // namespace

TableImageReader::TableImageReader(TableRowSink& sink, uint64_t imageBytes)
    : sink_(sink), imageBytes_(imageBytes) {}

size_t TableImageReader::ReadHeader(std::string_view bytes) {
  if (bytes.size() < kCountBytes) return 0;
  counted_ = true;
  const auto count = static_cast<int32_t>(GetLittleEndian(bytes, 0, kCountBytes));
  if (count == 0) {
    status_ = TableImageStatus::kNoRecords;
    over_ = true;
  } else if (count < 0 || imageBytes_ < kCountBytes ||
             static_cast<uint64_t>(count) > (imageBytes_ - kCountBytes) / kMinRecordBytes) {
    // An image of 10 bytes holds at most (10 - 4) / 3 = 2 records, so a count of 3 is refused
    // here, before the sink is told to expect anything.
    status_ = TableImageStatus::kDamaged;
    over_ = true;
  } else {
    count_ = static_cast<uint32_t>(count);
    sink_.Expect(count_);
  }
  return kCountBytes;
}

size_t TableImageReader::ReadRecords(std::string_view bytes) {
  size_t pos = 0;
  if (!counted_) {
    pos = ReadHeader(bytes);
    if (!counted_ || over_) return pos;
  }
  while (read_ < count_) {
    // The record is decoded only once all of it is in.
    size_t end = pos;
    for (int column = 0; column < kStoredColumns; ++column) {
      if (end >= bytes.size()) return pos;
      // The cast keeps lengths of 128 to 255 from turning negative. end may now lie past the
      // bytes, which the next column's check or the one after the loop catches.
      end += 1 + static_cast<unsigned char>(bytes[end]);
    }
    if (end > bytes.size()) return pos;
    for (int column = 0; column < kStoredColumns; ++column) {
      const size_t length = static_cast<unsigned char>(bytes[pos++]);
      row_[column].clear();
      AppendCp1251AsUtf8(row_[column], bytes.substr(pos, length));
      pos += length;
    }
    // row_ is reused and the sink may have changed it, so this column, which the file does not
    // store, is emptied for each record.
    row_[kMarkColumn].clear();
    sink_.Take(row_);
    ++read_;
  }
  status_ = TableImageStatus::kOk;
  over_ = true;
  return pos;
}

bool TableImageReader::Take(std::string_view piece) {
  if (over_) return false;
  if (pending_.empty()) {
    const size_t used = ReadRecords(piece);
    if (!over_) pending_.assign(piece.substr(used));
  } else {
    // The start of a record cut by the last piece's end: read on from it, then keep only the
    // start of the next cut record (less than 3 * 256 bytes).
    pending_.append(piece);
    // ReadRecords is done with its view of pending_ before erase moves the bytes.
    pending_.erase(0, ReadRecords(pending_));
  }
  if (over_) pending_.clear();
  return !over_;
}

TableImageStatus TableImageReader::Finish() const {
  if (over_) return status_;
  return counted_ ? TableImageStatus::kDamaged : TableImageStatus::kTooShort;
}

LoadStatus ReadTableFile(const std::filesystem::path& path, TableRowSink& sink,
                         std::string* error) {
  PieceReader file;
  if (!file.Open(path, error, kMaxTableFileBytes)) return LoadStatus::kCannotOpen;
  TableImageReader reader(sink, file.SizeAtOpen());
  for (;;) {
    std::string_view piece;
    // A read that fails midway also gives kCannotOpen, even after rows have reached the sink.
    if (!file.Next(piece, error)) return LoadStatus::kCannotOpen;
    if (piece.empty() || !reader.Take(piece)) break;
  }
  switch (reader.Finish()) {
    case TableImageStatus::kOk:
      return LoadStatus::kLoaded;
    case TableImageStatus::kTooShort:
      return LoadStatus::kTooShort;
    case TableImageStatus::kNoRecords:
      return LoadStatus::kNoRecords;
    case TableImageStatus::kDamaged:
      break;
  }
  return LoadStatus::kDamaged;
}

}  // namespace sky
