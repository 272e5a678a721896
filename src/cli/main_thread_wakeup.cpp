#include "cli/main_thread_wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace sky {

MainThreadWakeup::MainThreadWakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

MainThreadWakeup::~MainThreadWakeup() {
  if (fd_ >= 0) close(fd_);
}

void MainThreadWakeup::Wake() const {
  const uint64_t one = 1;
  // A full counter is still a pending wake-up, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

void MainThreadWakeup::WaitFor(std::chrono::milliseconds timeout) const {
  pollfd p{fd_, POLLIN, 0};
  const auto ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count()));
  // Without an eventfd (never seen) the wait still ends at its time-out.
  if (fd_ < 0 || poll(&p, 1, ms) <= 0) {
    if (fd_ < 0 && ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
}

}  // namespace sky
