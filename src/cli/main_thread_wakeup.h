// Wakes the headless recorder's main thread at once, from any thread or a signal handler, so
// that it can wait for a stop, the end of the input or its next timer without waking in steps.
#pragma once

#include <chrono>

namespace sky {

class MainThreadWakeup {
 public:
  MainThreadWakeup();
  ~MainThreadWakeup();
  MainThreadWakeup(const MainThreadWakeup&) = delete;
  MainThreadWakeup& operator=(const MainThreadWakeup&) = delete;

  // Any thread, and signal handlers: only write(2) is called.
  void Wake() const;
  // Main thread: returns when woken (a wake-up before the call counts) or after timeout.
  void WaitFor(std::chrono::milliseconds timeout) const;

 private:
  int fd_ = -1;
};

}  // namespace sky
