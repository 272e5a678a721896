// The frame spectrum computed the straightforward way, to check the fast route against.
#pragma once

#include <cmath>
#include <vector>

#include "viewer/complex_fft.h"
#include "viewer/frame_spectrum.h"

namespace sky::test {

// The frame's magnitudes the plain way: windowed samples / 3, zero-padded, ComplexFFT.
inline FrameMagnitudes PlainSpectrum(const uint8_t* frame, uint32_t rate) {
  const uint16_t order = FftOrderForRate(rate);
  const size_t n = size_t{1} << order;
  std::vector<long double> re(n, 0), im(n, 0), out_re(n), out_im(n);
  for (int i = 0; i < kFrameSamples; ++i) re[i] = ((frame[i] - 128) * SpectrumWindow()[i]) / 3;
  ComplexFFT(order, re.data(), im.data(), out_re.data(), out_im.data());
  FrameMagnitudes m;
  for (int k = 0; k < kSpectrumBins; ++k)
    m[k] = std::sqrt(out_re[k] * out_re[k] + out_im[k] * out_im[k]);
  return m;
}

}  // namespace sky::test
