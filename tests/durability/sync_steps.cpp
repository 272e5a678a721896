/*
 * Records the syncs, renames and links made by the whole process into a vector the test supplies,
 * and can make syncs of one path fail. The replaced C functions at the end report through Note and
 * then go on to the next definition found by Next. What they consult is shared state under
 * notedMutex, set by the constructors of StepNoting and FailingSync and reset by their
 * destructors.
 */
#include "durability/sync_steps.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// The syncs of a round run on threads of their own.
std::mutex notedMutex;
std::vector<Step>* noted = nullptr;

void Note(Step step) {
  const std::lock_guard lock(notedMutex);
  if (noted) noted->push_back(std::move(step));
}

bool Noting() {
  const std::lock_guard lock(notedMutex);
  return noted != nullptr;
}

fs::path failingPath;
int failingError = 0;

fs::path PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::error_code ec;
  // An fd that cannot be resolved gives an empty path instead of an exception.
  return fs::read_symlink(link, ec);
}

// The error a sync of fd is to fail with, 0 when it is to be done.
int FailureOf(int fd) {
  {
    const std::lock_guard lock(notedMutex);
    if (failingError == 0) return 0;
  }
  // The lock is let go while the link is read and taken again for the comparison, so failingError
  // is read afresh.
  const fs::path path = PathOf(fd);
  const std::lock_guard lock(notedMutex);
  return path == failingPath ? failingError : 0;
}

void NoteSync(int fd) {
  if (!Noting()) return;
  Step step{"sync", PathOf(fd), {}, false, 0};
  struct stat info {};
  // If fstat fails, the step is still noted, with folder false and size 0.
  if (::fstat(fd, &info) == 0) {
    step.folder = S_ISDIR(info.st_mode);
    step.size = info.st_size;
  }
  Note(std::move(step));
}

template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT skips the definition in this program; a plain lookup would find it again and
  // recurse.
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

StepNoting::StepNoting(std::vector<Step>& steps) {
  const std::lock_guard lock(notedMutex);
  // There is one slot, so one StepNoting may live at a time, and steps must outlive it.
  noted = &steps;
}

StepNoting::~StepNoting() {
  const std::lock_guard lock(notedMutex);
  noted = nullptr;
}

FailingSync::FailingSync(const fs::path& path, int error) {
  const std::lock_guard lock(notedMutex);
  // /proc gives resolved absolute paths, so path is resolved too, or a relative or linked one
  // would not match.
  failingPath = fs::weakly_canonical(path);
  failingError = error;
}

FailingSync::~FailingSync() {
  const std::lock_guard lock(notedMutex);
  failingError = 0;
}

}  // namespace sky::test

extern "C" int fsync(int fd) {
  static const auto real = sky::test::Next<int (*)(int)>("fsync");
  // Noted before the failure is decided, so a sync made to fail is among the steps as well.
  sky::test::NoteSync(fd);
  if (const int error = sky::test::FailureOf(fd)) {
    errno = error;
    return -1;
  }
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = sky::test::Next<int (*)(int)>("fdatasync");
  sky::test::NoteSync(fd);
  if (const int error = sky::test::FailureOf(fd)) {
    errno = error;
    return -1;
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = sky::test::Next<int (*)(const char*, const char*)>("rename");
  if (sky::test::Noting()) sky::test::Note({"rename", from, to, false, 0});
  return real(from, to);
}

extern "C" int link(const char* from, const char* to) noexcept {
  static const auto real = sky::test::Next<int (*)(const char*, const char*)>("link");
  const int result = real(from, to);
  // Unlike a rename, which is noted before it is tried, a link is noted once it has succeeded.
  if (result == 0 && sky::test::Noting()) sky::test::Note({"link", from, to, false, 0});
  return result;
}
