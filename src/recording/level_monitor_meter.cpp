#include "recording/level_monitor_meter.h"

#include <algorithm>

namespace sky {

uint8_t PeakOf(const uint8_t* data, size_t count) {
  // Byte arithmetic only (two saturating differences, a byte maximum), which the compiler widens
  // to many samples per instruction (see CMakeLists.txt).
  uint8_t peak = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t s = data[k];
    const uint8_t above = s > 128 ? static_cast<uint8_t>(s - 128) : 0;
    const uint8_t below = s < 128 ? static_cast<uint8_t>(128 - s) : 0;
    const uint8_t magnitude = above | below;
    peak = magnitude > peak ? magnitude : peak;
  }
  return peak;
}

uint8_t PeakOfRange(const uint8_t* buffer, uint16_t from, uint16_t to) {
  if (to < from) return 0;
  return PeakOf(buffer + from, static_cast<size_t>(to - from) + 1);
}

uint8_t BoundTriggerLevel(int32_t autoLevel) {
  return static_cast<uint8_t>(std::clamp<int32_t>(autoLevel, 1, 127));
}

void LevelMeter::Poll(uint8_t peak) {
  const uint32_t old = displayLevel_;
  displayLevel_ = peak;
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
