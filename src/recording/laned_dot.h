// The dot product of a real kernel with a complex signal held as two arrays, in lanes of partial
// sums that the compiler can keep in vector registers. Every addition keeps its place (each lane
// adds its products in the kernel's order, the taps left over go into the first lanes, then the
// lanes are added from the first on), so a caller's outputs stay the same to the last bit.
#pragma once

#include <complex>
#include <cstddef>

namespace sky {

template <size_t kLanes>
std::complex<float> LanedDot(const float* kernel, const float* re, const float* im, size_t taps) {
  float laneRe[kLanes] = {}, laneIm[kLanes] = {};
  size_t k = 0;
  for (; k + kLanes <= taps; k += kLanes) {
    for (size_t l = 0; l < kLanes; ++l) {
      laneRe[l] += kernel[k + l] * re[k + l];
      laneIm[l] += kernel[k + l] * im[k + l];
    }
  }
  for (size_t l = 0; k < taps; ++k, ++l) {
    laneRe[l] += kernel[k] * re[k];
    laneIm[l] += kernel[k] * im[k];
  }
  float sumRe = 0, sumIm = 0;
  for (size_t l = 0; l < kLanes; ++l) {
    sumRe += laneRe[l];
    sumIm += laneIm[l];
  }
  return {sumRe, sumIm};
}

}  // namespace sky
