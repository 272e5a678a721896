// Where a line's peak lies between the bins of a spectrum.
#pragma once

#include <algorithm>
#include <cmath>

namespace sky {

// The peak's place, in bins from the middle one (-0.5 to 0.5; 0 when the middle is no summit):
// the top of the parabola through the logarithms of the three levels, which reads a windowed
// line's frequency to a small part of a bin. tiny keeps an empty bin's logarithm finite.
inline float PeakOffset(float below, float middle, float above, float tiny) {
  const float l = std::log(below + tiny);
  const float c = std::log(middle + tiny);
  const float r = std::log(above + tiny);
  const float den = l - 2 * c + r;
  return den < 0 ? std::clamp(0.5f * (l - r) / den, -0.5f, 0.5f) : 0.0f;
}

}  // namespace sky
