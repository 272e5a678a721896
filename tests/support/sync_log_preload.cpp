// Preloaded into a recorder whose durability steps a test checks: every fsync and fdatasync (with
// the path of the file or folder), rename and link (with both names) that succeeds is written as
// one line, in the order they happened, to the file SKY_SYNC_LOG names: "sync PATH",
// "rename FROM TO", "link FROM TO". Unset, nothing is written.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// One write a line to a file opened for appending: lines of several threads never mix.
void Log(const std::string& line) {
  static const int fd = [] {
    const char* path = std::getenv("SKY_SYNC_LOG");
    return path && *path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) < 0) return;
}

void LogSync(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n > 0) Log("sync " + std::string(path, static_cast<size_t>(n)));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  const int result = real(fd);
  if (result == 0) LogSync(fd);
  return result;
}

int fdatasync(int fd) {
  static const auto real = Next<int (*)(int)>("fdatasync");
  const int result = real(fd);
  if (result == 0) LogSync(fd);
  return result;
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  const int result = real(from, to);
  if (result == 0) Log(std::string("rename ") + from + " " + to);
  return result;
}

int link(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("link");
  const int result = real(from, to);
  if (result == 0) Log(std::string("link ") + from + " " + to);
  return result;
}

}  // extern "C"
