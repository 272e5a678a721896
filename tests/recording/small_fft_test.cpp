// The tone detector's FFT against a plain discrete Fourier transform, whole and for a frame
// padded with zeros.
#include "recording/small_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <utility>
#include <vector>

namespace sky {
namespace {

// Holds the FFT to two references fed with the same seeded samples: a direct sum in double
// precision, compared within a tolerance, and a plain float transform, compared byte by byte. The
// first shows that the numbers are a Fourier transform, the second that not even their rounding
// differs. Forward overwrites its input, so the tests take the expected result or a copy
// beforehand, while ForwardOfHalf writes to a buffer of its own.
std::vector<std::complex<double>> Dft(const std::vector<std::complex<float>>& x) {
  const size_t n = x.size();
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    for (size_t t = 0; t < n; ++t) {
      // The turn repeats every n steps, so reducing k * t modulo n keeps the angle below one turn
      // and its rounding error small.
      const double angle = -2 * M_PI * static_cast<double>(k * t % n) / static_cast<double>(n);
      out[k] += std::complex<double>(x[t]) * std::polar(1.0, angle);
    }
  }
  return out;
}

// The first `filled` values lie from -1 to 1 in steps of 0.001; the rest stay zero, which makes
// the padding. Unsigned wrap-around keeps the sequence the same on each run.
std::vector<std::complex<float>> Samples(size_t n, size_t filled, unsigned seed) {
  std::vector<std::complex<float>> x(n);
  unsigned state = seed;
  for (size_t i = 0; i < filled; ++i) {
    state = state * 1103515245u + 12345u;
    const float re = static_cast<float>((state >> 8) % 2001) / 1000.0f - 1.0f;
    state = state * 1103515245u + 12345u;
    const float im = static_cast<float>((state >> 8) % 2001) / 1000.0f - 1.0f;
    x[i] = {re, im};
  }
  return x;
}

void ExpectNear(const std::vector<std::complex<float>>& got,
                const std::vector<std::complex<double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    // The allowance grows with the size: 0.0128 for 128 points.
    EXPECT_NEAR(got[k].real(), want[k].real(), 1e-4 * static_cast<double>(got.size())) << k;
    EXPECT_NEAR(got[k].imag(), want[k].imag(), 1e-4 * static_cast<double>(got.size())) << k;
  }
}

TEST(SmallFft, GivesTheDiscreteFourierTransformWholeAndOfAPaddedFrame) {
  for (const size_t n : {2u, 8u, 128u, 1024u}) {
    SCOPED_TRACE(n);
    const SmallFft fft(n);
    std::vector<std::complex<float>> whole = Samples(n, n, 7);
    const auto wantWhole = Dft(whole);
    fft.Forward(whole.data());
    ExpectNear(whole, wantWhole);

    const std::vector<std::complex<float>> padded = Samples(n, n / 2, 11);
    // Filled with 99 so that an element left unwritten, or added to, shows up.
    std::vector<std::complex<float>> out(n, {99, 99});
    fft.ForwardOfHalf(padded.data(), out.data());
    ExpectNear(out, Dft(padded));
  }
}

// The radix-2 transform one butterfly at a time, in the plain order of its products and sums.
void PlainFft(std::vector<std::complex<float>>& x) {
  const size_t n = x.size();
  // j counts in bit-reversed order, carrying from the top bit down: for n = 8 it runs 4, 2, 6, 1.
  // Swapping only when i < j exchanges each pair once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t half = 1; half < n; half *= 2) {
    for (size_t start = 0; start < n; start += 2 * half) {
      for (size_t k = 0; k < half; ++k) {
        const double angle =
            -2.0 * M_PI * static_cast<double>(k * (n / (2 * half))) / static_cast<double>(n);
        const float wr = static_cast<float>(std::cos(angle));
        const float wi = static_cast<float>(std::sin(angle));
        std::complex<float>& a = x[start + k];
        std::complex<float>& b = x[start + k + half];
        // The first stage's twiddle is 1: its product is b itself.
        const float tr = half == 1 ? b.real() : wr * b.real() - wi * b.imag();
        const float ti = half == 1 ? b.imag() : wr * b.imag() + wi * b.real();
        // b goes first because it needs the old a.
        b = {a.real() - tr, a.imag() - ti};
        a = {a.real() + tr, a.imag() + ti};
      }
    }
  }
}

// The detector's outputs are compared byte for byte between builds: however the butterflies are
// computed, each spectrum must be the plain one to the last bit.
TEST(SmallFft, GivesThePlainTransformsBitsWholeAndOfAPaddedFrame) {
  for (const size_t n : {4u, 8u, 128u, 1024u}) {
    SCOPED_TRACE(n);
    const SmallFft fft(n);
    std::vector<std::complex<float>> whole = Samples(n, n, 5);
    std::vector<std::complex<float>> plain = whole;
    fft.Forward(whole.data());
    PlainFft(plain);
    // Comparing bytes also tells -0 from +0, which == would not.
    EXPECT_EQ(std::memcmp(whole.data(), plain.data(), n * sizeof whole[0]), 0);

    const std::vector<std::complex<float>> padded = Samples(n, n / 2, 9);
    std::vector<std::complex<float>> out(n);
    fft.ForwardOfHalf(padded.data(), out.data());
    plain = padded;
    PlainFft(plain);
    EXPECT_EQ(std::memcmp(out.data(), plain.data(), n * sizeof out[0]), 0);
  }
}

TEST(SmallFft, RefusesASizeThatIsNoPowerOfTwo) {
  // 1 and 131072 (2 to the 17th) are powers of two, yet must be refused too.
  for (const size_t n : {0u, 1u, 12u, 131072u}) EXPECT_THROW(SmallFft{n}, std::invalid_argument);
}

}  // namespace
}  // namespace sky
