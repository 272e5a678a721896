// The table file: a little-endian 32-bit count, then per event three length-prefixed texts
// (number, name, duration) in code page 1251. Building and parsing the image, and writing it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/safe_file.h"
#include "eventlog/event_rows.h"
#include "eventlog/event_table.h"

namespace sky {

// The whole file image of the table's events; the count is the number of records written.
// False (with a reason in error) when a cell is longer than 255 bytes in code page 1251: such a
// cell cannot be stored, and cutting it would change the table silently.
bool BuildTableImage(const EventTable& table, std::string& image, std::string* error = nullptr);

// WriteTable: builds the image and puts it in place of path in one step, so a failure at any
// point (creation, a full disk, a cell too long) leaves an existing file as it was. Never
// changes TableSaved.
bool WriteTable(const EventTable& table, const std::filesystem::path& path,
                std::string* error = nullptr);
// The same for rows held apart from any table (a copy being written on a thread of its own).
bool WriteTableCopy(const EventRows& rows, const std::filesystem::path& path,
                    std::string* error = nullptr);

// Runs read (which reads some rows of the table) while the rows may be read; false, without
// running it, when the table is not the one any more.
using RowReader = std::function<bool(const std::function<void()>& read)>;

// WriteTable of the first count rows of a table that another thread appends to while it is
// written: the rows are read a piece at a time inside readRows, so that the other thread is
// kept waiting for one piece at most, never for the whole file. Rows may only be appended
// meanwhile; when readRows refuses, the write is given up and the old file stays.
bool WriteTableRows(const EventTable& table, int32_t count, const std::filesystem::path& path,
                    const RowReader& readRows, std::string* error = nullptr);

// The largest table file read: 10^7 events of the recorder's own cells take about 370 MB.
inline constexpr uint64_t kMaxTableFileBytes = kMaxWholeFileBytes;

enum class TableImageStatus {
  kOk,
  kTooShort,   // fewer than 4 bytes
  kNoRecords,  // the count is 0
  kDamaged,    // the file ends inside a record, or the count is negative or more than it can hold
};

// Reads the records of an image into rows (UTF-8, column 3 empty). Extra bytes after the last
// record are ignored. A count that the remaining bytes cannot hold (each record takes at least
// 3 bytes) is refused before anything is allocated for it.
TableImageStatus ParseTableImage(std::string_view image, EventRows& rows);

}  // namespace sky
