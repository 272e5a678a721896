// The two single-byte values that the main thread, the capture worker and the level monitor
// share without a lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace sky {

enum class RecorderMode : uint8_t {
  kNone = 0,  // no mode shown yet
  kRecording = 1,
  kWaiting = 2,
};

struct SharedRecordingState {
  // Written on the main thread (trigger-level control, automatic level); read once per buffer by
  // the capture worker. Kept within 1..127.
  std::atomic<uint8_t> triggerLevel{20};
  // Written by the capture worker's recorder; read by the level monitor's display step.
  std::atomic<RecorderMode> recorderMode{RecorderMode::kWaiting};
};

// The capture worker takes no lock.
static_assert(std::atomic<RecorderMode>::is_always_lock_free);

}  // namespace sky
