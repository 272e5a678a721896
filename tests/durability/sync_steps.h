// This test program defines fsync, fdatasync, rename and link itself: its definitions take the C
// library's place for every caller in it, note each call and pass it on, so that the tests see
// the steps a save or a recording really takes, in their order.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sky::test {

struct Step {
  std::string call;            // "sync", "rename" or "link"
  std::filesystem::path path;  // the file or folder synced, the name renamed or linked
  std::filesystem::path to;    // where it was renamed or linked to
  bool folder = false;
  off_t size = 0;  // the synced file's size at the sync
};

// While one lives, every step of any thread goes to steps.
class StepNoting {
 public:
  explicit StepNoting(std::vector<Step>& steps);
  ~StepNoting();
  StepNoting(const StepNoting&) = delete;
  StepNoting& operator=(const StepNoting&) = delete;
};

// While one lives, every sync of the file or folder at path fails with error (and is not done).
class FailingSync {
 public:
  FailingSync(const std::filesystem::path& path, int error);
  ~FailingSync();
  FailingSync(const FailingSync&) = delete;
  FailingSync& operator=(const FailingSync&) = delete;
};

}  // namespace sky::test
