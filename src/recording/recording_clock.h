// The clock events are named by. With a start time given, buffer k of the input counts as
// handled at that time plus k + 1 seconds, so names follow the recording's own clock; without
// one, it is the wall clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "common/clock.h"

namespace sky {

class RecordingClock final : public Clock {
 public:
  // wall: the clock used without a start time and for ticks; null for the system's clock.
  explicit RecordingClock(std::optional<int64_t> startTime, const Clock* wall = nullptr)
      : startTime_(startTime), wall_(wall ? *wall : system_) {}
  // Capture worker, before handing buffer `index` (from 0) to the recorder.
  void SetBufferIndex(uint64_t index) { bufferIndex_.store(index); }
  // Any thread.
  UtcTime NowUtc() const override;
  uint64_t TickMs() const override { return wall_.TickMs(); }

 private:
  std::optional<int64_t> startTime_;
  std::atomic<uint64_t> bufferIndex_{0};
  SystemClock system_;
  const Clock& wall_;
};

}  // namespace sky
