/*
 * Holds an exclusive flock on a descriptor of the folder for as long as the object lives.
 */
#include "common/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sky {

FolderLock::Outcome FolderLock::TryTake(const std::filesystem::path& folder,
                                        std::unique_ptr<FolderLock>& lock, std::string* error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = folder.string() + ": " + std::strerror(errno);
    return Outcome::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int reason = errno;
    ::close(fd);
    if (reason == EWOULDBLOCK) return Outcome::kHeldElsewhere;
    if (error) *error = folder.string() + ": " + std::strerror(reason);
    return Outcome::kFailed;
  }
  lock.reset(new FolderLock(fd));
  return Outcome::kTaken;
}

// Closing the descriptor releases the lock; O_CLOEXEC keeps a program started by exec from
// inheriting it and holding it longer.
FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace sky
