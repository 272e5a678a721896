#include "recording/small_fft.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  for (size_t half = 2; half < size; half *= 2) {
    for (size_t k = 0; k < half; ++k) stageTwiddles_.push_back(twiddles_[k * (size / (2 * half))]);
  }
  // Two twiddles a step, as the real part twice and the imaginary one negated then as it is:
  // wr * b plus that times b with its parts swapped is the product, in the same operations.
  for (size_t i = 0; i + 1 < stageTwiddles_.size(); i += 2) {
    const std::complex<float> w0 = stageTwiddles_[i], w1 = stageTwiddles_[i + 1];
    for (const float f : {w0.real(), w0.real(), w1.real(), w1.real(), -w0.imag(), w0.imag(),
                          -w1.imag(), w1.imag()}) {
      pairedTwiddles_.push_back(f);
    }
  }
}

void SmallFft::Forward(std::complex<float>* data) const {
  for (size_t i = 0; i < size_; ++i) {
    if (i < reversed_[i]) std::swap(data[i], data[reversed_[i]]);
  }
  // On the floats themselves: std::complex's product checks for infinities on every call.
  float* d = reinterpret_cast<float*>(data);
  // The first stage's only twiddle is 1.
  for (size_t j = 0; j + 1 < size_; j += 2) {
    float* a = d + 2 * j;
    float* b = a + 2;
    const float br = b[0], bi = b[1];
    b[0] = a[0] - br;
    b[1] = a[1] - bi;
    a[0] += br;
    a[1] += bi;
  }
  LaterStages(d);
}

void SmallFft::ForwardOfHalf(const std::complex<float>* half, std::complex<float>* out) const {
  // With the second half zero, every odd place after the reordering holds a zero, and the first
  // stage just copies each even one into the odd one beside it.
  for (size_t i = 0; i < size_ / 2; ++i) {
    out[reversed_[i]] = half[i];
    out[reversed_[i] + 1] = half[i];
  }
  LaterStages(reinterpret_cast<float*>(out));
}

void SmallFft::LaterStages(float* d) const {
#if defined(__SSE2__)
  // Two butterflies at a time, each with the very operations of the plain loop below (no fused
  // multiply-add, the same products and sums), so the spectra are the same to the last bit.
  const float* p = pairedTwiddles_.data();
  auto butterflies = [](float* a, float* b, __m128 wr, __m128 wi) {
    const __m128 bv = _mm_loadu_ps(b);
    const __m128 swapped = _mm_shuffle_ps(bv, bv, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 t = _mm_add_ps(_mm_mul_ps(wr, bv), _mm_mul_ps(wi, swapped));
    const __m128 av = _mm_loadu_ps(a);
    _mm_storeu_ps(b, _mm_sub_ps(av, t));
    _mm_storeu_ps(a, _mm_add_ps(av, t));
  };
  for (size_t half = 2; half < size_; half *= 2) {
    const size_t blocks = size_ / (2 * half);
    if (blocks > half / 2) {
      // Early stages: few twiddles over many blocks, each pair loaded once.
      for (size_t k = 0; k < half; k += 2) {
        const __m128 wr = _mm_loadu_ps(p + 4 * k);
        const __m128 wi = _mm_loadu_ps(p + 4 * k + 4);
        for (size_t j = 0; j < size_; j += 2 * half) {
          float* a = d + 2 * (j + k);
          butterflies(a, a + 2 * half, wr, wi);
        }
      }
    } else {
      for (size_t j = 0; j < size_; j += 2 * half) {
        float* a = d + 2 * j;
        for (size_t k = 0; k < half; k += 2) {
          butterflies(a + 2 * k, a + 2 * (half + k), _mm_loadu_ps(p + 4 * k),
                      _mm_loadu_ps(p + 4 * k + 4));
        }
      }
    }
    p += 4 * half;
  }
#else
  // Each stage reads its twiddles in a row of their own, block after block.
  const float* w = reinterpret_cast<const float*>(stageTwiddles_.data());
  for (size_t half = 2; half < size_; half *= 2) {
    for (size_t j = 0; j < size_; j += 2 * half) {
      float* a = d + 2 * j;
      float* b = a + 2 * half;
      for (size_t k = 0; k < half; ++k) {
        const float wr = w[2 * k];
        const float wi = w[2 * k + 1];
        const float tr = wr * b[2 * k] - wi * b[2 * k + 1];
        const float ti = wr * b[2 * k + 1] + wi * b[2 * k];
        b[2 * k] = a[2 * k] - tr;
        b[2 * k + 1] = a[2 * k + 1] - ti;
        a[2 * k] += tr;
        a[2 * k + 1] += ti;
      }
    }
    w += 2 * half;
  }
#endif
}

}  // namespace sky
