// Preloaded into a recorder that a test wants killed at one exact moment: right after an event
// file got its final name (a hard link to a name ending in ".wav"), before the program does
// anything else. SKY_KILL_AT_LINK=N kills the process with SIGKILL at the Nth such link; unset,
// every link is done as usual.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> linksSeen{0};

bool NamesEventFile(const char* path) {
  const size_t length = std::strlen(path);
  return length > 4 && std::strcmp(path + length - 4, ".wav") == 0;
}

void KillIfDue(int result, const char* to) {
  if (result != 0 || !NamesEventFile(to)) return;
  const char* due = std::getenv("SKY_KILL_AT_LINK");
  if (due == nullptr || *due == '\0') return;
  if (linksSeen.fetch_add(1) + 1 == std::atol(due)) ::kill(::getpid(), SIGKILL);
}

}  // namespace

extern "C" {

int link(const char* from, const char* to) {
  using Link = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Link>(dlsym(RTLD_NEXT, "link"));
  const int result = real(from, to);
  KillIfDue(result, to);
  return result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  using LinkAt = int (*)(int, const char*, int, const char*, int);
  static const auto real = reinterpret_cast<LinkAt>(dlsym(RTLD_NEXT, "linkat"));
  const int result = real(fromFolder, from, toFolder, to, flags);
  KillIfDue(result, to);
  return result;
}

}  // extern "C"
