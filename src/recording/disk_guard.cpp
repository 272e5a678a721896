/*
 * Measures the folder's free space before an event's file and turns it into a yes or no, calling
 * the report when that answer flips.
 */
#include "recording/disk_guard.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sky {

DiskGuard::DiskGuard(const FreeSpaceSource& space, uint64_t minFreeBytes, ChangeReport onChange)
    : space_(space), minFreeBytes_(minFreeBytes), onChange_(std::move(onChange)) {}

bool DiskGuard::AllowsFile(const std::filesystem::path& folder) {
  const std::optional<uint64_t> free = space_.FreeBytes(folder);
  if (!free) return true;
  // Capped at the int64_t maximum, because a negative lastFree_ means that nothing has been
  // measured yet.
  lastFree_.store(
      static_cast<int64_t>(std::min<uint64_t>(*free, std::numeric_limits<int64_t>::max())));
  const bool enough = *free >= minFreeBytes_;
  if (enough != saving_.load()) {
    saving_.store(enough);
    if (onChange_) onChange_(enough, *free);
  }
  return enough;
}

std::optional<uint64_t> DiskGuard::LastFreeBytes() const {
  const int64_t free = lastFree_.load();
  if (free < 0) return std::nullopt;
  return static_cast<uint64_t>(free);
}

}  // namespace sky
