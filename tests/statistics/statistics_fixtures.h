// Small generated tables for the statistics tests.
#pragma once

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

}  // namespace sky::test
