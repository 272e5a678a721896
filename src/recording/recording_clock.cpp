/*
 * Reckons event time from the buffer index: start 1000, buffer 4 gives 1005.
 */
#include "recording/recording_clock.h"

namespace sky {

UtcTime RecordingClock::NowUtc() const {
  if (!startTime_) return wall_.NowUtc();
  return UtcFromUnixSeconds(*startTime_ + static_cast<int64_t>(bufferIndex_.load()) + 1);
}

}  // namespace sky
