// The level monitor's arithmetic, one poll at a time: the hand's fall and slow drift, and the
// automatic trigger level averaged over 1000 polls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sky {

// 0 if to < from, else the largest |buffer[k] - 128| for from <= k <= to.
uint8_t PeakOfRange(const uint8_t* buffer, uint16_t from, uint16_t to);
// The largest |data[k] - 128| of count samples; 0 for none.
uint8_t PeakOf(const uint8_t* data, size_t count);

// The trigger level an automatic level yields: held within 1..127, the range of the spin control.
uint8_t BoundTriggerLevel(int32_t autoLevel);

struct AutoLevelOptions {
  bool on = false;
  int32_t shift = 0;  // -25..15

  bool operator==(const AutoLevelOptions&) const = default;
};

class LevelMeter {
 public:
  // One poll: peak is the largest magnitude of the samples since the last poll, both ends
  // included. The hand shows a higher reading at once, falls towards a lower one or drifts.
  void Poll(uint8_t peak);
  // True at the first poll and every 256th after it: the options are to be read now.
  bool TakeOptionsTurn() { return pollNumber_++ == 0; }
  void SetOptions(const AutoLevelOptions& options) { options_ = options; }
  // Counts this poll into the average while automatic level is on; true when a new automatic
  // level (AutoLevel) is due, computed from the 1000 polls before this one.
  bool StepAutoLevel();

  uint32_t DisplayLevel() const { return displayLevel_; }
  int32_t AutoLevel() const { return autoLevel_; }
  const AutoLevelOptions& Options() const { return options_; }

 private:
  uint32_t displayLevel_ = 0;
  double decayCounter_ = 0;
  uint8_t pollNumber_ = 0;
  AutoLevelOptions options_;
  uint32_t autoLevelSum_ = 0;
  uint16_t autoLevelPolls_ = 0;
  int32_t autoLevel_ = 0;
};

}  // namespace sky
