#include "recording/level_monitor_meter.h"

#include <algorithm>
#include <cstdlib>

namespace sky {

uint8_t PeakOfRange(const uint8_t* buffer, uint16_t from, uint16_t to) {
  int peak = 0;
  for (uint32_t k = from; k <= to; ++k) peak = std::max(peak, std::abs(buffer[k] - 128));
  return static_cast<uint8_t>(peak);
}

uint8_t BoundTriggerLevel(int32_t autoLevel) {
  return static_cast<uint8_t>(std::clamp<int32_t>(autoLevel, 1, 127));
}

void LevelMeter::Measure(const uint8_t* const buffers[2], uint64_t position) {
  const uint32_t old = displayLevel_;
  const auto rate = static_cast<uint64_t>(sampleRate_);
  const int buffer = static_cast<int>((position / rate) % 2);
  const auto index = static_cast<uint16_t>(position % rate);
  if (buffer == previousBuffer_) {
    displayLevel_ = PeakOfRange(buffers[buffer], previousIndex_, index);
  } else {
    const uint8_t tail =
        PeakOfRange(buffers[previousBuffer_], previousIndex_, static_cast<uint16_t>(rate - 1));
    displayLevel_ = std::max<uint32_t>(tail, PeakOfRange(buffers[buffer], 0, index));
  }
  previousBuffer_ = buffer;
  previousIndex_ = index;

  if (old > displayLevel_) displayLevel_ = old - (old - displayLevel_) / 10;
  if (displayLevel_ == old) {
    // Ten additions of 0.1 stay just below 1.0, so the drop comes at the eleventh unchanged poll.
    decayCounter_ += 0.1;
    if (decayCounter_ >= 1.0) {
      if (displayLevel_ > 0) --displayLevel_;
      decayCounter_ = 0;
    }
  }
}

bool LevelMeter::StepAutoLevel() {
  if (!options_.on) return false;
  bool due = false;
  if (autoLevelPolls_ >= 1000) {
    autoLevel_ = static_cast<int32_t>(autoLevelSum_ / 1000) + 8 + options_.shift;
    autoLevelSum_ = 0;
    autoLevelPolls_ = 0;
    due = true;
  }
  ++autoLevelPolls_;
  autoLevelSum_ += displayLevel_;
  return due;
}

}  // namespace sky
