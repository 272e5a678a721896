/*
 * Wraps write and fsync so that partial writes are continued and a folder's entries can be synced
 * through a descriptor of the folder itself.
 */
#include "common/durable_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sky {

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // A regular file that takes nothing would otherwise be asked again for ever.
      errno = ENOSPC;
      return false;
    }
    // write may take only part: if 4 of 10 bytes went out, the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool SyncFolderOf(const std::filesystem::path& path) {
  return SyncFolder(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
}

}  // namespace sky
