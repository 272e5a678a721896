// Keeps a recording from filling its disk: while the audio folder's file system has less than a
// minimum free, events are still counted and listed but their files are not written. The change
// between saving and not saving is reported once each way.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/free_space.h"

namespace sky {

class DiskGuard {
 public:
  // saving: files are written again (true) or no longer (false); freeBytes as measured then.
  using ChangeReport = std::function<void(bool saving, uint64_t freeBytes)>;

  // space must outlive the guard.
  DiskGuard(const FreeSpaceSource& space, uint64_t minFreeBytes, ChangeReport onChange);

  // The host's side (inside the recorder's synchronised call), before an event's file: true
  // when the file may be written. A file system that cannot say how much is free does not stop
  // the file; its write then fails or succeeds on its own.
  bool AllowsFile(const std::filesystem::path& folder);

  // Any thread: the free bytes of the last check, empty before the first one.
  std::optional<uint64_t> LastFreeBytes() const;
  bool Saving() const { return saving_.load(); }

 private:
  const FreeSpaceSource& space_;
  const uint64_t minFreeBytes_;
  ChangeReport onChange_;
  std::atomic<bool> saving_{true};
  std::atomic<int64_t> lastFree_{-1};
};

}  // namespace sky
