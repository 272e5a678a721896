// A real file system of a few megabytes for one test: a tmpfs mounted on a folder of the test's
// own, so that a recording can run out of room for real rather than be told so. Mounting needs
// the right to (root, as on the CI machine); without it Mounted() is false and Problem() says
// why. The file system goes when the object goes, also when the test fails halfway; it lives in
// a mount namespace of the test process's own where one may be made (the programs the test
// starts inherit it), so that even a test killed outright leaves no mount behind and no other
// process sees it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sky::test {

class SmallFileSystem {
 public:
  // folder is made (one level) and the file system of bytes mounted on it. Declare the object
  // after the TempFolder that holds folder, so that it is unmounted before the folder goes.
  SmallFileSystem(const std::filesystem::path& folder, uint64_t bytes) : path_(folder) {
    std::error_code ignored;
    std::filesystem::create_directory(folder, ignored);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // Where no namespace may be made, the mount is tried where the test runs, and the object
    // still takes it down again.
    if (::unshare(CLONE_NEWNS) == 0) ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                options.c_str()) == 0) {
      mounted_ = true;
    } else {
      problem_ =
          "mount -t tmpfs -o " + options + " " + folder.string() + ": " + std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (!mounted_) return;
    // A program killed a moment ago may still hold it busy; detached, it goes with its last user
    // and the folder under it is free at once.
    if (::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Problem() const { return problem_; }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

  // What statvfs says an unprivileged writer has left, as the program's guard reads it.
  uint64_t FreeBytes() const {
    struct statvfs info {};
    if (::statvfs(path_.c_str(), &info) != 0) return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  }

  // The unit in which room is given out.
  uint64_t BlockBytes() const {
    struct statvfs info {};
    return ::statvfs(path_.c_str(), &info) == 0 ? info.f_frsize : 4096;
  }

  // Writes a file of zeros at relative so that exactly leave bytes stay free (leave a whole
  // number of blocks). False when the file system would not take it or the room left differs.
  bool FillLeaving(const std::filesystem::path& relative, uint64_t leave) {
    const uint64_t free = FreeBytes();
    if (free < leave) return false;
    const int fd =
        ::open((path_ / relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> zeros(1 << 16, 0);
    bool written = true;
    for (uint64_t left = free - leave; left > 0 && written;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
      const ssize_t done = ::write(fd, zeros.data(), n);
      if (done < 0 && errno == EINTR) continue;
      written = done > 0;
      if (written) left -= static_cast<uint64_t>(done);
    }
    return ::close(fd) == 0 && written && FreeBytes() == leave;
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace sky::test
