/*
 * Asks statvfs about the folder's file system and widens both factors to 64 bits before
 * multiplying them.
 */
#include "common/free_space.h"

#include <sys/statvfs.h>

namespace sky {

std::optional<uint64_t> StatvfsFreeSpace::FreeBytes(const std::filesystem::path& folder) const {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace sky
