/*
 * Checks ComplexFFT against inputs with known answers, against the defining sum, and against its
 * own earlier result after its tables have grown. Transform runs it on a Signal, and DirectDft
 * gives the slow reference, scaled by one over the square root of the length, which is why energy
 * must come out unchanged. The tables outlive a call and are shared by the tests, so
 * TwiddleTableOrder is compared with a value read during the test or with a lower bound, not with
 * a fixed start.
 */
#include "viewer/complex_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace sky {
namespace {

using Cx = std::complex<long double>;
constexpr long double kTol = 1e-15L;

// Real and imaginary parts are separate arrays because ComplexFFT takes four plain pointers; the
// length must be 2^order.
struct Signal {
  std::vector<long double> re, im;
  explicit Signal(size_t n) : re(n, 0), im(n, 0) {}
  Cx At(size_t i) const { return {re[i], im[i]}; }
};

Signal Transform(uint16_t order, const Signal& in) {
  Signal out(in.re.size());
  ComplexFFT(order, in.re.data(), in.im.data(), out.re.data(), out.im.data());
  return out;
}

// The defining sum, computed directly.
Signal DirectDft(const Signal& in) {
  const size_t n = in.re.size();
  Signal out(n);
  for (size_t k = 0; k < n; ++k) {
    Cx sum = 0;
    for (size_t j = 0; j < n; ++j) {
      // The factor repeats every n steps, so k * j is reduced modulo n first; the angle stays
      // within one turn, where cos and sin lose less precision.
      const long double a = -2 * std::numbers::pi_v<long double> * ((k * j) % n) / n;
      sum += in.At(j) * Cx(std::cos(a), std::sin(a));
    }
    sum /= std::sqrt(static_cast<long double>(n));
    out.re[k] = sum.real();
    out.im[k] = sum.imag();
  }
  return out;
}

Signal Random(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-100, 100);
  Signal s(n);
  for (size_t i = 0; i < n; ++i) {
    s.re[i] = d(gen);
    s.im[i] = d(gen);
  }
  return s;
}

void ExpectNear(const Signal& a, const Signal& b, long double tol) {
  ASSERT_EQ(a.re.size(), b.re.size());
  for (size_t i = 0; i < a.re.size(); ++i) {
    EXPECT_NEAR(a.re[i], b.re[i], tol) << "re at " << i;
    EXPECT_NEAR(a.im[i], b.im[i], tol) << "im at " << i;
  }
}

TEST(ComplexFFTTest, OrderZeroCopiesTheInputAndBuildsNoTable) {
  const uint16_t before = TwiddleTableOrder();
  Signal in(1);
  in.re[0] = 3.25L;
  in.im[0] = -7.5L;
  const Signal out = Transform(0, in);
  EXPECT_EQ(out.re[0], 3.25L);
  EXPECT_EQ(out.im[0], -7.5L);
  EXPECT_EQ(TwiddleTableOrder(), before);
}

TEST(ComplexFFTTest, OrderOneIsScaledSumAndDifference) {
  Signal in(2);
  in.re = {5, -2};
  in.im = {1, 4};
  // The sums 5 - 2 = 3 and 1 + 4 = 5 go to bin 0, the differences 5 + 2 = 7 and 1 - 4 = -3 to bin
  // 1, all divided by the square root of 2.
  const Signal out = Transform(1, in);
  const long double r = std::sqrt(2.0L);
  EXPECT_NEAR(out.re[0], 3 / r, kTol);
  EXPECT_NEAR(out.im[0], 5 / r, kTol);
  EXPECT_NEAR(out.re[1], 7 / r, kTol);
  EXPECT_NEAR(out.im[1], -3 / r, kTol);
}

TEST(ComplexFFTTest, ImpulseConstantAndPureExponentialAtEveryOrder) {
  for (uint16_t order = 1; order <= 10; ++order) {
    SCOPED_TRACE(order);
    const size_t n = size_t{1} << order;
    const long double root = std::sqrt(static_cast<long double>(n));

    Signal impulse(n);
    impulse.re[0] = 1;
    const Signal flat = Transform(order, impulse);
    for (size_t k = 0; k < n; ++k) {
      ASSERT_NEAR(flat.re[k], 1 / root, kTol);
      ASSERT_NEAR(flat.im[k], 0, kTol);
    }

    Signal constant(n);
    for (auto& v : constant.re) v = 1;
    const Signal spike = Transform(order, constant);
    // n ones add up to n, and n / sqrt(n) is sqrt(n): 32 at order 10. The tolerance grows with it.
    ASSERT_NEAR(spike.re[0], root, kTol * root);
    for (size_t k = 1; k < n; ++k) {
      ASSERT_NEAR(spike.re[k], 0, kTol * root);
      ASSERT_NEAR(spike.im[k], 0, kTol * root);
    }

    // e^(+2 pi i k0 n / N) lands in bin k0 alone.
    for (size_t k0 : {size_t{1}, n / 2 - 1, n / 2 + 1 < n ? n / 2 + 1 : 0, n - 1}) {
      // At order 1 there is no bin n / 2 + 1, so 0 takes its place and the bins tried are 1, 0, 0,
      // 1.
      Signal tone(n);
      for (size_t j = 0; j < n; ++j) {
        const long double a = 2 * std::numbers::pi_v<long double> * ((k0 * j) % n) / n;
        tone.re[j] = std::cos(a);
        tone.im[j] = std::sin(a);
      }
      const Signal out = Transform(order, tone);
      for (size_t k = 0; k < n; ++k) {
        ASSERT_NEAR(out.re[k], k == k0 ? root : 0, 1e-14L * root) << "k0 " << k0 << " k " << k;
        ASSERT_NEAR(out.im[k], 0, 1e-14L * root) << "k0 " << k0 << " k " << k;
      }
    }
  }
}

TEST(ComplexFFTTest, MatchesTheDefiningSumKeepsEnergyAndLeavesInputAlone) {
  for (uint16_t order : {2, 5, 8, 9, 10}) {
    SCOPED_TRACE(order);
    const size_t n = size_t{1} << order;
    const Signal in = Random(n, order);
    const Signal copy = in;
    const Signal out = Transform(order, in);
    EXPECT_EQ(in.re, copy.re);
    EXPECT_EQ(in.im, copy.im);
    ExpectNear(out, DirectDft(in), 1e-13L);
    long double e_in = 0, e_out = 0;
    for (size_t i = 0; i < n; ++i) {
      e_in += std::norm(in.At(i));
      e_out += std::norm(out.At(i));
    }
    // The relative tolerance is finer than the 2.2e-16 step of double, so rounding to double along
    // the way could fail this check.
    EXPECT_NEAR(e_out, e_in, e_in * 1e-16L);
  }
}

TEST(ComplexFFTTest, SmallerOrderReusesTheLargerTables) {
  const Signal in = Random(256, 77);
  const Signal before = Transform(8, in);
  const Signal big = Random(1024, 78);
  Transform(10, big);
  // At least 10, not exactly 10, so the test still holds if another one has already built larger
  // tables.
  ASSERT_GE(TwiddleTableOrder(), 10);
  const uint16_t held = TwiddleTableOrder();
  const Signal after = Transform(8, in);
  EXPECT_EQ(TwiddleTableOrder(), held);  // tables never shrink
  ExpectNear(after, before, 1e-16L);
  ExpectNear(after, DirectDft(in), 1e-14L);
}

}  // namespace
}  // namespace sky
