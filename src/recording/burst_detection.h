// The sample routines that decide whether a one-second buffer holds a burst above the trigger
// level: magnitudes of 8-bit unsigned samples, the first magnitude at a level, the burst finder.
#pragma once

#include <cstdint>

namespace sky {

// Parameters of the windowed-average rule that ignores short impulses.
struct PulseFilterParams {
  int32_t burstWindow = 4410;  // SampleRate div 10
  uint8_t sensitivity = 4;     // 5, 4 or 3; a larger divisor is the gentler filter; never 0
};

// magnitudes[i] = |samples[i] - 128| for i = 0 .. count - 1 (sample 0 gives 128).
void ToMagnitudes(const uint8_t* samples, uint8_t* magnitudes, uint16_t count);

// The smallest i with from <= i <= to and magnitudes[i] >= level, in index. Requires from <= to.
bool FindFirstAtLevel(const uint8_t* magnitudes, uint16_t from, uint16_t to, uint8_t level,
                      uint16_t& index);

// The burst finder over magnitudes[from..to]. burstStart and burstSpan are outputs; burstEnd is
// in-out: it changes only when a magnitude above the level lies at or after the start. When
// nothing reaches the level, false is returned and burstStart and burstEnd keep their values.
bool FindBurst(const uint8_t* magnitudes, uint16_t from, uint16_t to, uint8_t level,
               bool pulseFilter, const PulseFilterParams& params, int32_t& burstStart,
               int32_t& burstEnd, int32_t& burstSpan);

}  // namespace sky
