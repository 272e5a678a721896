// An advisory lock on a folder that one holder at a time has. It belongs to the open folder, not
// to its name, so it holds across a rename of the folder, and it ends with the process that
// holds it: a killed holder leaves nothing to clean up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace sky {

class FolderLock {
 public:
  enum class Outcome { kTaken, kHeldElsewhere, kFailed };

  // Takes the lock on folder without waiting. kHeldElsewhere when another holder has it (another
  // process, or another FolderLock of this one); kFailed with the system's reason in error when
  // the folder cannot be opened or locked.
  static Outcome TryTake(const std::filesystem::path& folder, std::unique_ptr<FolderLock>& lock,
                         std::string* error = nullptr);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace sky
