#include "recording/small_fft.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace sky {

SmallFft::SmallFft(size_t size) : size_(size), reversed_(size), twiddles_(size / 2) {
  if (size < 2 || size > 65536 || (size & (size - 1)) != 0) {
    throw std::invalid_argument("FFT size " + std::to_string(size) + " is no power of two");
  }
  size_t bits = 0;
  while ((size_t{1} << bits) < size) ++bits;
  for (size_t i = 0; i < size; ++i) {
    size_t r = 0;
    for (size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
    reversed_[i] = r;
  }
  for (size_t k = 0; k < size / 2; ++k) {
    const double angle = -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(size);
    twiddles_[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  }
}

void SmallFft::Forward(std::complex<float>* data) const {
  for (size_t i = 0; i < size_; ++i) {
    if (i < reversed_[i]) std::swap(data[i], data[reversed_[i]]);
  }
  // On the floats themselves: std::complex's product checks for infinities on every call.
  float* d = reinterpret_cast<float*>(data);
  for (size_t half = 1; half < size_; half *= 2) {
    const size_t stride = size_ / (2 * half);
    for (size_t k = 0; k < half; ++k) {
      const float wr = twiddles_[k * stride].real();
      const float wi = twiddles_[k * stride].imag();
      for (size_t j = k; j < size_; j += 2 * half) {
        float* a = d + 2 * j;
        float* b = d + 2 * (j + half);
        const float tr = wr * b[0] - wi * b[1];
        const float ti = wr * b[1] + wi * b[0];
        b[0] = a[0] - tr;
        b[1] = a[1] - ti;
        a[0] += tr;
        a[1] += ti;
      }
    }
  }
}

}  // namespace sky
