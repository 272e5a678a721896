#include "recording/input_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace sky {
namespace {

std::vector<uint8_t> Tone(int32_t rate, double hz, double amplitude, double seconds) {
  std::vector<uint8_t> s(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i) {
    const double v = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
    s[i] = static_cast<uint8_t>(128 + static_cast<int>(v));
  }
  return s;
}

// Filters in one-second buffers, as the recorder does.
void FilterInSeconds(std::vector<uint8_t>& s, FilterKind kind, int32_t rate,
                     FilterHistory& history) {
  for (size_t at = 0; at < s.size(); at += static_cast<size_t>(rate)) {
    const size_t n = std::min(s.size() - at, static_cast<size_t>(rate));
    ASSERT_TRUE(FilterBuffer(s.data() + at, n, kind, rate, history));
  }
}

// Largest |sample - 128| over the last second.
int PeakOfLastSecond(const std::vector<uint8_t>& s, int32_t rate) {
  int peak = 0;
  for (size_t i = s.size() - static_cast<size_t>(rate); i < s.size(); ++i) {
    peak = std::max(peak, std::abs(int(s[i]) - 128));
  }
  return peak;
}

struct ToneCase {
  FilterKind kind;
  double hz;
  int minPeak, maxPeak;  // of a tone of amplitude 100, once settled
};

// Direct form I exactly as written: one expression per sample, left to right, the work value
// truncated toward zero and wrapped to a signed byte.
void PlainFilter(std::vector<uint8_t>& s, const FilterCoefficients& c, FilterHistory& h) {
  for (auto& sample : s) {
    const long double x0 = static_cast<int8_t>(sample - 128);
    const long double y0 = c.b[0] * x0 + c.b[1] * h.x[0] + c.b[2] * h.x[1] + c.b[3] * h.x[2] +
                           c.b[4] * h.x[3] - c.a[1] * h.y[0] - c.a[2] * h.y[1] - c.a[3] * h.y[2] -
                           c.a[4] * h.y[3];
    const long double whole = std::trunc(y0);
    const int8_t v = static_cast<int8_t>(
        static_cast<uint8_t>(std::fmod(std::fmod(whole, 256.0L) + 256, 256.0L)));
    sample = static_cast<uint8_t>(v + 128);
    for (int k = 3; k > 0; --k) {
      h.x[k] = h.x[k - 1];
      h.y[k] = h.y[k - 1];
    }
    h.x[0] = x0;
    h.y[0] = y0;
  }
}

TEST(FilterBuffer, MatchesThePlainDirectFormBitForBit) {
  unsigned state = 99;
  std::vector<uint8_t> input(3 * 44100);
  for (size_t i = 0; i < input.size(); ++i) {
    state = state * 1103515245u + 12345u;
    // Loud noise with stretches of tone and of silence, so that outputs also wrap.
    const int noise = int(state >> 24) - 128;
    const int tone = int(100 * std::sin(double(i) * 0.05));
    input[i] = static_cast<uint8_t>(i % 30000 < 10000   ? noise + 128
                                    : i % 30000 < 20000 ? tone + 128
                                                        : 128);
  }
  for (int32_t rate : {11025, 22050, 44100}) {
    for (FilterKind kind : {FilterKind::kReject50Hz, FilterKind::kBandPass}) {
      SCOPED_TRACE(testing::Message() << rate << " kind " << int(kind));
      const FilterCoefficients* c = FilterCoefficientsFor(kind, rate);
      ASSERT_NE(c, nullptr);
      auto want = input;
      FilterHistory plain;
      PlainFilter(want, *c, plain);
      auto got = input;
      FilterHistory fast;
      FilterInSeconds(got, kind, rate, fast);
      EXPECT_EQ(got, want);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fast.x[k], plain.x[k]);
        EXPECT_EQ(fast.y[k], plain.y[k]);
      }
    }
  }
}

TEST(FilterBuffer, ToneResponseAtEveryRate) {
  const ToneCase cases[] = {
      {FilterKind::kBandPass, 1000, 97, 101},  // middle of the band: unchanged
      {FilterKind::kBandPass, 300, 68, 72},    // lower edge: 3 dB down
      {FilterKind::kBandPass, 3400, 68, 72},   // upper edge: 3 dB down
      {FilterKind::kBandPass, 50, 0, 3},       // hum: some 30 dB down
      {FilterKind::kBandPass, 5000, 0, 40},    // above the band: at least 8 dB down
      {FilterKind::kReject50Hz, 50, 0, 1},     // hum: some 40 dB down
      {FilterKind::kReject50Hz, 1000, 98, 101}, {FilterKind::kReject50Hz, 300, 97, 101},
  };
  for (int32_t rate : {11025, 22050, 44100}) {
    for (const ToneCase& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "rate " << rate << " kind " << int(c.kind) << " at " << c.hz << " Hz");
      auto s = Tone(rate, c.hz, 100, 4);
      FilterHistory history;
      FilterInSeconds(s, c.kind, rate, history);
      const int peak = PeakOfLastSecond(s, rate);
      EXPECT_GE(peak, c.minPeak);
      EXPECT_LE(peak, c.maxPeak);
    }
  }
}

TEST(FilterBuffer, BandPassTurnsAConstantIntoSilence) {
  for (int32_t rate : {11025, 22050, 44100}) {
    std::vector<uint8_t> s(static_cast<size_t>(rate) * 2, 160);
    FilterHistory history;
    FilterInSeconds(s, FilterKind::kBandPass, rate, history);
    EXPECT_EQ(PeakOfLastSecond(s, rate), 0) << rate;
  }
}

TEST(FilterBuffer, SplitBuffersContinueWhereTheLastOneEnded) {
  std::vector<uint8_t> whole(44100);
  unsigned state = 12345;
  for (auto& b : whole) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  for (FilterKind kind : {FilterKind::kReject50Hz, FilterKind::kBandPass}) {
    auto once = whole;
    FilterHistory a;
    ASSERT_TRUE(FilterBuffer(once.data(), once.size(), kind, 44100, a));
    auto split = whole;
    FilterHistory b;
    ASSERT_TRUE(FilterBuffer(split.data(), 1001, kind, 44100, b));
    ASSERT_TRUE(FilterBuffer(split.data() + 1001, split.size() - 1001, kind, 44100, b));
    EXPECT_EQ(once, split) << int(kind);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(a.x[k], b.x[k]);
      EXPECT_EQ(a.y[k], b.y[k]);
    }
    EXPECT_NE(once, whole) << "the filter changed nothing";
  }
}

TEST(FilterBuffer, ResultsOutsideTheByteWrapAround) {
  // Band-pass at 11025 Hz with only y1 set: y0 = -a1 * y1 = 1.37751120805294 * y1.
  struct Case {
    long double y1;
    uint8_t out;  // trunc(y0) as a signed byte, plus 128
  };
  const Case cases[] = {
      {100, 9},     // 137.75 -> 137 -> -119
      {-100, 247},  // -137.75 -> -137 -> 119
      {50, 196},    // 68.87 -> 68, in range
      {-50, 60},    // -68.87 -> -68 (toward zero)
  };
  for (const Case& c : cases) {
    FilterHistory history;
    history.y[0] = c.y1;
    uint8_t sample = 128;
    ASSERT_TRUE(FilterBuffer(&sample, 1, FilterKind::kBandPass, 11025, history));
    EXPECT_EQ(sample, c.out) << double(c.y1);
    EXPECT_NE(history.y[0], std::trunc(history.y[0])) << "history must keep the untruncated y0";
  }
}

TEST(FilterBuffer, TruncatesJustBelowAWholeNumberDownward) {
  // Outputs a hair below 5 (or above -5), closer than a double can tell apart from 5, must
  // still truncate to 4 (-4).
  const FilterCoefficients& c = *FilterCoefficientsFor(FilterKind::kBandPass, 11025);
  for (long double target : {5.0L, -5.0L}) {
    long double y1 = target / -c.a[1];
    long double y0 = 0;
    for (int step = 0; step < 100000; ++step) {
      y0 = -c.a[1] * y1;
      if (std::fabs(y0) < std::fabs(target) && static_cast<double>(y0) == double(target)) break;
      y1 = std::nextafter(y1, target > 0 ? -1.0L : 1.0L);
    }
    ASSERT_LT(std::fabs(y0), std::fabs(target));
    ASSERT_EQ(static_cast<double>(y0), double(target));
    FilterHistory history;
    history.y[0] = y1;
    uint8_t sample = 128;
    ASSERT_TRUE(FilterBuffer(&sample, 1, FilterKind::kBandPass, 11025, history));
    EXPECT_EQ(sample, target > 0 ? 128 + 4 : 128 - 4) << double(target);
  }
}

TEST(FilterBuffer, TruncatesExactlyFarOutsideTheByte) {
  // Outputs so large that doubles around them lie more than one apart (history set by hand): the
  // low byte must still come from the output truncated toward zero.
  const FilterCoefficients& c = *FilterCoefficientsFor(FilterKind::kBandPass, 11025);
  struct Case {
    long double target;  // y0 lands within a quarter of it
    uint8_t out;
  };
  const Case cases[] = {
      {0x1p54L + 2.5L, 128 + 2},            // 2^54 + 2
      {0x1p60L + 200.5L, 128 - 56},         // 2^60 + 200, low byte 200 = -56
      {-(0x1p60L + 200.5L), 128 + 56},      // -(2^60 + 200), low byte 56
      {0x1p62L + 0x1p61L + 7.5L, 128 + 7},  // 3 * 2^61 + 7
  };
  for (const Case& k : cases) {
    FilterHistory history;
    history.y[0] = k.target / -c.a[1];
    uint8_t sample = 128;
    ASSERT_TRUE(FilterBuffer(&sample, 1, FilterKind::kBandPass, 11025, history));
    ASSERT_LT(std::fabs(history.y[0] - k.target), 0.25L);
    EXPECT_EQ(sample, k.out) << double(k.target);
  }
}

TEST(FilterBuffer, RateWithoutCoefficientsChangesNothing) {
  auto s = Tone(8000, 50, 100, 1);
  const auto before = s;
  FilterHistory history;
  history.x[0] = 3;
  EXPECT_FALSE(FilterBuffer(s.data(), s.size(), FilterKind::kBandPass, 8000, history));
  EXPECT_EQ(s, before);
  EXPECT_EQ(history.x[0], 3);
  EXPECT_FALSE(FilterHasRate(48000));
  EXPECT_TRUE(FilterHasRate(22050));
}

}  // namespace
}  // namespace sky
