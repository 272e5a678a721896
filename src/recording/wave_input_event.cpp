/*
 * Signal sets a flag under the mutex and wakes one waiter, which clears it before returning.
 */
#include "recording/wave_input_event.h"

namespace sky {

void WaveInputEvent::Signal() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  signalled_.notify_one();
}

void WaveInputEvent::Wait() {
  std::unique_lock lock(mutex_);
  // The flag is tested before sleeping, so an earlier signal is not missed, and a spurious wake-up
  // goes on waiting.
  signalled_.wait(lock, [this] { return set_; });
  set_ = false;
}

bool WaveInputEvent::WaitFor(std::chrono::microseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!signalled_.wait_for(lock, timeout, [this] { return set_; })) return false;
  set_ = false;
  return true;
}

}  // namespace sky
