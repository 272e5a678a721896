// Auto-reset event object: one Signal wakes one Wait and the event resets itself; signals that
// come while nobody waits collapse into one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sky {

class WaveInputEvent {
 public:
  // Any thread.
  void Signal();
  // Any thread: waits until signalled, without a time-out.
  void Wait();
  // Any thread: waits at most timeout; true when it was signalled.
  bool WaitFor(std::chrono::microseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable signalled_;
  bool set_ = false;
};

}  // namespace sky
