// Reading a table file record by record as its bytes come, so that a table of millions of
// events is never held as a whole file image beside its rows (or, for a command that only
// counts them, held at all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "eventlog/event_row.h"
#include "eventlog/event_rows.h"
#include "eventlog/table_file.h"
#include "eventlog/table_load_message.h"

namespace sky {

// Where the rows of a table go as they are read.
class TableRowSink {
 public:
  virtual ~TableRowSink() = default;
  // Before the first row: the record count, never more than the bytes can hold.
  virtual void Expect(size_t /*rows*/) {}
  // One row, UTF-8, column 3 empty; the sink may change it, and copies what it keeps.
  virtual void Take(EventRow& row) = 0;
};

// Keeps every row in rows, with room made for the count first.
class EventRowsSink : public TableRowSink {
 public:
  explicit EventRowsSink(EventRows& rows) : rows_(rows) {}
  void Expect(size_t rows) override { rows_.Reserve(rows); }
  void Take(EventRow& row) override { rows_.Append(row); }

 private:
  EventRows& rows_;
};

// The records of a table image given in pieces of any size, in order.
class TableImageReader {
 public:
  // imageBytes is the image's whole size, so that a count it cannot hold (each record takes at
  // least 3 bytes) is refused before any row.
  TableImageReader(TableRowSink& sink, uint64_t imageBytes);

  // The next bytes. False once no more are wanted: every record read, or the image refused.
  bool Take(std::string_view piece);
  // What the image was, once it ended or Take returned false. Bytes after the last record are
  // ignored.
  TableImageStatus Finish() const;

 private:
  // Reads the whole records at the start of bytes; the bytes used.
  size_t ReadRecords(std::string_view bytes);
  size_t ReadHeader(std::string_view bytes);

  TableRowSink& sink_;
  uint64_t imageBytes_;
  bool counted_ = false;
  bool over_ = false;
  TableImageStatus status_ = TableImageStatus::kDamaged;
  uint32_t count_ = 0;
  uint32_t read_ = 0;
  std::string pending_;  // the start of a record cut by the end of a piece
  EventRow row_;
};

// Reads the table file at path into sink. kLoaded, or what it was with the system's reason in
// *error for kCannotOpen. The sink may have taken rows even when the file turns out damaged.
LoadStatus ReadTableFile(const std::filesystem::path& path, TableRowSink& sink,
                         std::string* error = nullptr);

}  // namespace sky
