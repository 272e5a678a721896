// Event tables for tests: rows as the recorder appends them, and table files written out byte by
// byte, so that tests do not use the program's own table code to make their input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eventlog/event_row.h"

namespace sky::test {

// Rows as the recorder appends them: number, name, " 0.35", "+".
inline std::vector<EventRow> RowsNamed(const std::vector<std::string>& names) {
  std::vector<EventRow> rows;
  for (const auto& name : names) {
    rows.push_back({std::to_string(rows.size() + 1), name, " 0.35", "+"});
  }
  return rows;
}

// A table file as the program writes one: the event count (32 bits, little-endian), then the
// number, name and duration of each row, each a length byte and that many bytes as given (the
// file holds code page 1251).
inline std::string TableFileBytes(const std::vector<EventRow>& rows) {
  const auto count = static_cast<uint32_t>(rows.size());
  std::string image;
  for (int shift = 0; shift < 32; shift += 8) image += static_cast<char>((count >> shift) & 0xFF);
  for (const EventRow& row : rows) {
    for (int column = 0; column < 3; ++column) {
      image += static_cast<char>(row[column].size());
      image += row[column];
    }
  }
  return image;
}

}  // namespace sky::test
