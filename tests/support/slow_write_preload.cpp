// Preloaded into a test process: a disk that is slow for some files. Every write(2) to a file
// whose path contains SKY_SLOW_WRITE_NAME waits as long as SKY_SLOW_WRITE_KIB_PER_S would make
// it (1024 KiB/s unless set) before it is done. Other files, and every file while the name is
// unset, are written as usual. sky_slow_write_bytes counts the bytes that were slowed down.
// With SKY_SLOW_WRITE_REPORT naming a file, a process that ends normally writes into it the
// bytes slowed down, when the first of those writes began and when the last one ended, as
// "BYTES FIRST_NS LAST_NS" on the system's monotonic clock (as a test's steady clock reads it).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" {

std::atomic<unsigned long long> sky_slow_write_bytes{0};

static std::atomic<long long> firstSlowNs{0};
static std::atomic<long long> lastSlowNs{0};

static long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

__attribute__((destructor)) static void ReportSlowedWrites() {
  const char* report = std::getenv("SKY_SLOW_WRITE_REPORT");
  if (report == nullptr || *report == '\0') return;
  char line[96];
  const int length =
      std::snprintf(line, sizeof line, "%llu %lld %lld\n", sky_slow_write_bytes.load(),
                    firstSlowNs.load(), lastSlowNs.load());
  const int fd = ::open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  using Write = ssize_t (*)(int, const void*, size_t);
  const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  if (length > 0) real(fd, line, static_cast<size_t>(length));
  ::close(fd);
}

ssize_t write(int fd, const void* data, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  const char* name = std::getenv("SKY_SLOW_WRITE_NAME");
  if (name != nullptr && *name != '\0' && count > 0) {
    char link[48];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length > 0) {
      path[length] = '\0';
      if (std::strstr(path, name) != nullptr) {
        const char* rate = std::getenv("SKY_SLOW_WRITE_KIB_PER_S");
        const double kibPerSecond = rate != nullptr && std::atof(rate) > 0 ? std::atof(rate) : 1024;
        const double seconds = static_cast<double>(count) / 1024.0 / kibPerSecond;
        long long expected = 0;
        firstSlowNs.compare_exchange_strong(expected, MonotonicNs());
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(seconds);
        wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
        while (nanosleep(&wait, &wait) != 0) {
        }
        sky_slow_write_bytes.fetch_add(count);
        lastSlowNs.store(MonotonicNs());
      }
    }
  }
  return real(fd, data, count);
}

}  // extern "C"
