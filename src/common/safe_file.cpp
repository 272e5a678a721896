#include "common/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/durable_io.h"
#include "common/leftover_files.h"

namespace sky {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return path.parent_path() / SaveTemporaryName(path.filename().string(), random());
}

// What a path that is no regular file is, for the message that refuses it.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether bytes may go into the existing file of info at path at all, in place or by a
// replacement: a regular file that the real user may write and whose mode allows writing. Root
// passes access(2) whatever the mode says, so the mode's write bits are looked at themselves.
bool MayWriteExisting(const std::filesystem::path& path, const std::string& shown,
                      const struct stat& info, std::string* error) {
  if (!S_ISREG(info.st_mode)) {
    if (error) *error = shown + ": not a regular file (" + KindOf(info.st_mode) + ")";
    return false;
  }
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    if (error) *error = shown + ": write-protected (mode " + ModeText(info.st_mode) + ")";
    return false;
  }
  if (::access(path.c_str(), W_OK) != 0) {
    SetError(error, shown);
    return false;
  }
  return true;
}

// The file a replacing write puts its bytes into: a link is followed, so that the file it names
// is replaced and the link stays.
std::filesystem::path ReplacedFile(const std::filesystem::path& requested) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(requested, ec)) return requested;
  std::filesystem::path path = std::filesystem::weakly_canonical(requested, ec);
  return ec ? requested : path;
}

// How the messages name a file reached through a link: by the name the user gave, and the file.
std::string Shown(const std::filesystem::path& requested, const std::filesystem::path& path) {
  if (requested == path) return path.string();
  return requested.string() + " (a link to " + path.string() + ")";
}

// MayReplaceFile for the file itself, once links are followed (shown is the name the messages
// use); info receives its status, and exists whether there is one.
bool MayReplaceResolved(const std::filesystem::path& path, const std::string& shown,
                        struct stat& info, bool& exists, std::string* error) {
  exists = false;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      SetError(error, shown);
      return false;
    }
    // A new file needs a folder it may be created in.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      SetError(error, shown);
      return false;
    }
    return true;
  }
  exists = true;
  if (!MayWriteExisting(path, shown, info, error)) return false;
  if (info.st_nlink > 1) {
    if (error) {
      *error = shown + ": has " + std::to_string(info.st_nlink) +
               " hard links, which replacing it would break";
    }
    return false;
  }
  if (info.st_uid != ::geteuid() && ::geteuid() != 0) {
    if (error) {
      *error = shown + ": belongs to another user (uid " + std::to_string(info.st_uid) +
               "), whom replacing it would not keep as its owner";
    }
    return false;
  }
  // The replacement is a new name in the folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    SetError(error, shown);
    return false;
  }
  return true;
}

// Creates a new temporary file beside path and takes its lock. A clean-up that removed the
// file between the creation and the lock leaves this process a nameless file: then another
// name is tried.
int CreateLockedTemporary(const std::filesystem::path& path, std::filesystem::path& temp) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = TemporaryBeside(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat info {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error) {
  return WriteFileReplacing(
      path, [bytes](const ByteSink& sink) { return sink(bytes); }, error);
}

bool MayReplaceFile(const std::filesystem::path& path, std::string* error) {
  struct stat info {};
  bool exists = false;
  const std::filesystem::path resolved = ReplacedFile(path);
  return MayReplaceResolved(resolved, Shown(path, resolved), info, exists, error);
}

bool WriteFileReplacing(const std::filesystem::path& requested,
                        const std::function<bool(const ByteSink&)>& produce, std::string* error) {
  const std::filesystem::path path = ReplacedFile(requested);
  struct stat old {};
  bool exists = false;
  if (!MayReplaceResolved(path, Shown(requested, path), old, exists, error)) return false;
  std::filesystem::path temp;
  const int fd = CreateLockedTemporary(path, temp);
  if (fd < 0) {
    SetError(error, path.string());
    return false;
  }
  // The new file keeps the owner, the group and the permissions of the one it replaces; the
  // owner first, since a change of owner clears the set-id bits.
  if (exists) {
    struct stat made {};
    const bool owned =
        ::fstat(fd, &made) == 0 && ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                                    ::fchown(fd, old.st_uid, old.st_gid) == 0);
    if (!owned || ::fchmod(fd, old.st_mode & 07777) != 0) {
      SetError(error, path.string() + ": its owner, group and mode cannot be kept");
      ::unlink(temp.c_str());
      ::close(fd);
      return false;
    }
  }
  // The lock stays until the file has its final name, so no clean-up takes it for a leftover.
  bool sinkFailed = false;
  const ByteSink sink = [fd, &sinkFailed](std::string_view bytes) {
    sinkFailed = !WriteAllBytes(fd, bytes);
    return !sinkFailed;
  };
  const bool produced = produce(sink) && !sinkFailed;
  const int writeErrno = errno;
  const bool placed = produced && ::fsync(fd) == 0 && ::rename(temp.c_str(), path.c_str()) == 0;
  const int saved = produced ? errno : writeErrno;
  if (!placed) ::unlink(temp.c_str());
  const bool closed = ::close(fd) == 0;
  if (!placed || !closed) {
    // Given up by its producer for a reason of its own: the producer tells it.
    if (!produced && !sinkFailed) return false;
    errno = placed ? errno : saved;
    SetError(error, path.string());
    return false;
  }
  // A folder that cannot be opened for reading, or a file system without folder syncs, leaves the
  // rename as durable as that file system makes it; only an input/output error is a failure.
  if (!SyncFolderOf(path) && errno == EIO) {
    SetError(error, path.string());
    return false;
  }
  return true;
}

bool AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // Looked at before the open, which would wait for a FIFO's reader or take a device.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !MayWriteExisting(path, path.string(), info, error)) {
    return false;
  }
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(error, path.string());
    return false;
  }
  // What the name stands for may have changed since the look.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = path.string() + ": not a regular file";
    ::close(fd);
    return false;
  }
  const bool written = WriteAllBytes(fd, bytes);
  if (!written) SetError(error, path.string());
  const bool closed = ::close(fd) == 0;
  if (written && !closed) SetError(error, path.string());
  return written && closed;
}

int OpenRegularFile(const std::filesystem::path& path, std::string* error) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, path.string());
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    SetError(error, path.string());
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      SetError(error, path.string());
    } else if (error) {
      *error = path.string() + ": not a regular file";
    }
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* error,
                   uint64_t maxBytes) {
  // POSIX reads: a stream would throw on a read error.
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  bytes.clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0 &&
      static_cast<uint64_t>(info.st_size) <= maxBytes) {
    bytes.reserve(static_cast<size_t>(info.st_size));
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, path.string());
      ::close(fd);
      return false;
    }
    // The size is checked as the bytes come, so a file that grows while it is read is caught.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      if (error) {
        *error = path.string() + ": larger than " + std::to_string(maxBytes) +
                 " bytes, more than a file of this kind can hold";
      }
      bytes.clear();
      ::close(fd);
      return false;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace sky
