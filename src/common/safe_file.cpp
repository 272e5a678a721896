#include "common/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace sky {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static thread_local std::mt19937 random{std::random_device{}()};
  auto name = path.filename().string() + ".tmp" + std::to_string(random() % 1000000);
  return path.parent_path() / name;
}

}  // namespace

bool WriteFileReplacing(const std::filesystem::path& requested, std::string_view bytes,
                        std::string* error) {
  // A link is followed, so that the file it names is replaced and the link stays.
  std::error_code ec;
  std::filesystem::path path = requested;
  if (std::filesystem::is_symlink(requested, ec)) {
    path = std::filesystem::weakly_canonical(requested, ec);
    if (ec) path = requested;
  }
  const auto temp = TemporaryBeside(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(error, path.string());
    return false;
  }
  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    errno = written ? errno : saved;
    SetError(error, path.string());
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, path.string());
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(error, path.string());
    return false;
  }
  const bool written = WriteAll(fd, bytes);
  if (!written) SetError(error, path.string());
  const bool closed = ::close(fd) == 0;
  if (written && !closed) SetError(error, path.string());
  return written && closed;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::string* error) {
  // POSIX reads: a stream would throw on a read error (a folder opened as a file, for one).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, path.string());
    return false;
  }
  bytes.clear();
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
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace sky
