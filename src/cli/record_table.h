// The table that `record` appends to: the one named on the command line or the unnamed one in
// the working folder, opened when it exists and created (with its audio folder) when not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/event_log.h"

namespace sky {

struct RecordTableResult {
  bool ok = false;
  std::string error;                 // why the table cannot be used; nothing was changed
  std::vector<std::string> notices;  // things the user should know (a folder created anew)
  std::optional<std::filesystem::path> newFolder;  // the audio folder this call created
};

// Main thread. On failure nothing on disk was changed.
RecordTableResult PrepareRecordTable(EventLog& log, const std::optional<std::string>& tablePath);

// Main thread. Takes back the audio folder PrepareRecordTable created, for a recording that
// could not start; a folder that has files in it by now stays.
void RemoveNewFolder(const RecordTableResult& table);

}  // namespace sky
