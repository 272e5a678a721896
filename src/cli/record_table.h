// The table that `record` appends to: the one named on the command line or the unnamed one in
// the working folder, opened when it exists and created (with its audio folder) when not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "eventlog/event_log.h"

namespace sky::cli {

struct RecordTableResult {
  bool ok = false;
  std::string error;                 // why the table cannot be used; nothing was changed
  std::vector<std::string> notices;  // things the user should know (a folder created anew)
};

// Main thread. On failure nothing on disk was changed except, at most, a new empty audio folder.
RecordTableResult PrepareRecordTable(EventLog& log, const std::optional<std::string>& tablePath);

}  // namespace sky::cli
