/*
 * Turns rows into the table file's bytes and back. ProduceTableImage encodes rows into pieces and
 * passes them to a sink, which is either a string in memory or the replacing file write, so all
 * the writers share one encoding and one length check. WriteTableRows adds a reader callback
 * around each piece's encoding, for a table that is still growing. Parsing runs through
 * TableImageReader into rows of its own.
 */
#include "eventlog/table_file.h"

#include <cstdint>
#include <utility>

#include "common/cp1251.h"
#include "common/little_endian.h"
#include "common/safe_file.h"
#include "eventlog/table_reader.h"

namespace sky {
namespace {

constexpr size_t kMaxCellBytes = 255;
constexpr int kStoredColumns = 3;

void PutCount(std::string& image, uint32_t count) { AppendLittleEndian(image, count, 4); }

// Hands the image to sink in pieces of about kPieceBytes; false with the reason (when the sink
// did not fail) as soon as a cell does not fit.
// count: the rows written (all when negative); readRows, when given, runs each piece's reads
// and may refuse (the table is gone).
bool ProduceTableImage(const EventRows& rows, const ByteSink& sink, std::string* error,
                       int32_t count = -1, const RowReader* readRows = nullptr) {
  constexpr size_t kPieceBytes = size_t{1} << 16;
  const int events = count < 0 ? static_cast<int>(rows.size()) : count;
  std::string piece;
  // A row begun just under the limit is still finished: 65535 bytes plus three cells of at most
  // 256 make 66303, within the 66560 reserved, so the piece does not reallocate.
  piece.reserve(kPieceBytes + 4 * (kMaxCellBytes + 1));
  PutCount(piece, static_cast<uint32_t>(events));
  // Kept outside the lambda, so each call goes on at the row where the last piece ended.
  int row = 1;
  bool fits = true;
  auto encodePiece = [&] {
    for (; row <= events && piece.size() < kPieceBytes; ++row) {
      for (int column = 0; column < kStoredColumns; ++column) {
        const std::string text =
            Utf8ToCp1251(rows.Cell(static_cast<size_t>(row - 1), static_cast<EventColumn>(column)));
        if (text.size() > kMaxCellBytes) {
          if (error) {
            *error = "row " + std::to_string(row) + ", column " + std::to_string(column) +
                     ": text of " + std::to_string(text.size()) +
                     " bytes does not fit a table file (at most 255)";
          }
          fits = false;
          return;
        }
        piece.push_back(static_cast<char>(text.size()));
        piece += text;
      }
    }
  };
  if (readRows) {
    while (row <= events) {
      if (!(*readRows)(encodePiece) || !fits) return false;
      // The sink runs outside readRows, so a slow disk does not hold up the thread that appends
      // rows.
      if (!sink(piece)) return false;
      piece.clear();
    }
    // With a count of 0 the loop never runs and the piece still holds the 4 count bytes; after the
    // loop has run it is empty.
    return piece.empty() || sink(piece);
  }
  while (row <= events) {
    encodePiece();
    if (!fits) return false;
    if (piece.size() >= kPieceBytes) {
      if (!sink(piece)) return false;
      piece.clear();
    }
  }
  return sink(piece);
}

}  // namespace

bool BuildTableImage(const EventTable& table, std::string& image, std::string* error) {
  image.clear();
  const bool built = ProduceTableImage(
      table.Rows(),
      [&image](std::string_view piece) {
        image += piece;
        return true;
      },
      error);
  if (!built) image.clear();
  return built;
}

bool WriteTable(const EventTable& table, const std::filesystem::path& path, std::string* error) {
  return WriteTableCopy(table.Rows(), path, error);
}

bool WriteTableCopy(const EventRows& rows, const std::filesystem::path& path, std::string* error) {
  // Written as it is built: a table of millions of events is not held twice in memory.
  std::string reason;
  const bool written = WriteFileReplacing(
      path, [&](const ByteSink& sink) { return ProduceTableImage(rows, sink, &reason); }, error);
  // reason is filled only by a cell that is too long; for other failures error keeps what
  // WriteFileReplacing put there.
  if (!written && !reason.empty() && error) *error = path.string() + ": " + reason;
  return written;
}

bool WriteTableRows(const EventTable& table, int32_t count, const std::filesystem::path& path,
                    const RowReader& readRows, std::string* error) {
  std::string reason;
  const bool written = WriteFileReplacing(
      path,
      [&](const ByteSink& sink) {
        return ProduceTableImage(table.Rows(), sink, &reason, count, &readRows);
      },
      error);
  if (!written && !reason.empty() && error) *error = path.string() + ": " + reason;
  return written;
}

TableImageStatus ParseTableImage(std::string_view image, EventRows& rows) {
  EventRows read;
  EventRowsSink sink(read);
  TableImageReader reader(sink, image.size());
  reader.Take(image);
  const TableImageStatus status = reader.Finish();
  // The caller's rows are replaced only on kOk; a damaged or empty image leaves them untouched.
  if (status == TableImageStatus::kOk) rows = std::move(read);
  return status;
}

}  // namespace sky
