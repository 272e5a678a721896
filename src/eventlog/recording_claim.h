// A table claimed for one recording: an advisory lock on its audio folder for the length of the
// recording, so that a second recorder on the same table (or on another table with the same
// audio folder) stops with a message instead of racing the first for names and saves. Once the
// claim holds, what a killed recorder left behind is removed: unfinished saves of the table file
// and unfinished event files in the audio folder, and nothing else.
#pragma once

#include <memory>
#include <string>

#include "common/folder_lock.h"
#include "eventlog/table_identity.h"

namespace sky {

class RecordingClaim {
 public:
  struct Result {
    std::unique_ptr<RecordingClaim> claim;  // null when the table could not be claimed
    std::string error;                      // why not, naming the table
    bool heldElsewhere = false;             // another recorder has it: leave its folder alone
    int leftoversRemoved = 0;
  };

  // Main thread, when a recording is about to start; the audio folder exists by then. The
  // claim lasts until the object goes.
  static Result Take(const TableIdentity& table);

 private:
  explicit RecordingClaim(std::unique_ptr<FolderLock> lock) : lock_(std::move(lock)) {}
  std::unique_ptr<FolderLock> lock_;
};

}  // namespace sky
