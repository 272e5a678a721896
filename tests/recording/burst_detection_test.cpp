/*
 * Checks how a buffer of unsigned 8-bit samples is searched for a burst: samples become distances
 * from 128, a search finds the first one at or above a level, and FindBurst reports start, end and
 * span. With the pulse filter on, a window of samples must also add up to a threshold, so short
 * clicks are passed over. Inputs are silent arrays with a few runs set, which lets the expected
 * indices be worked out by hand. FindBurst's end is both input and output, so each case also
 * carries the value it held before.
 */
#include "recording/burst_detection.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sky {
namespace {

TEST(ToMagnitudes, DistanceFromSilence) {
  // The scale is lopsided around 128: sample 0 lies 128 away but 255 just 127, so a magnitude does
  // not fit a signed byte.
  const std::vector<std::pair<uint8_t, uint8_t>> cases = {{0, 128}, {1, 127},  {127, 1},  {128, 0},
                                                          {129, 1}, {200, 72}, {255, 127}};
  std::vector<uint8_t> samples, expected;
  for (auto [s, m] : cases) {
    samples.push_back(s);
    expected.push_back(m);
  }
  // One spare byte holds 0xEE, which is 238 and so can't be a magnitude; it shows a write past the
  // count.
  std::vector<uint8_t> magnitudes(samples.size() + 1, 0xEE);
  ToMagnitudes(samples.data(), magnitudes.data(), static_cast<uint16_t>(samples.size()));
  EXPECT_EQ(std::vector<uint8_t>(magnitudes.begin(), magnitudes.end() - 1), expected);
  EXPECT_EQ(magnitudes.back(), 0xEE) << "wrote past count";
}

TEST(FindFirstAtLevel, SmallestIndexInRangeAtOrAboveLevel) {
  const std::vector<uint8_t> m = {0, 5, 19, 20, 30, 20, 0, 40};
  struct Case {
    uint16_t from, to;
    uint8_t level;
    bool found;
    uint16_t index;
  };
  const Case cases[] = {
      {0, 7, 20, true, 3},   // equal to the level counts
      {4, 7, 20, true, 4},   // search starts at from
      {0, 2, 20, false, 0},  // to bounds the search
      {6, 6, 1, false, 0},   // single-element range below the level
      {7, 7, 40, true, 7},   // single-element range at the level
      {0, 7, 41, false, 0},  // nothing reaches
      {0, 7, 0, true, 0},    // level 0 finds the first sample
  };
  for (const Case& c : cases) {
    // 999 lies outside the array, so an index written without a find is noticed.
    uint16_t index = 999;
    EXPECT_EQ(FindFirstAtLevel(m.data(), c.from, c.to, c.level, index), c.found)
        << c.from << ".." << c.to << " level " << int(c.level);
    if (c.found) {
      EXPECT_EQ(index, c.index);
    } else {
      EXPECT_EQ(index, 999) << "index changed without a find";
    }
  }
}

// Magnitudes of length n, zero except the given runs of value over [first, last].
struct Run {
  int first, last;
  uint8_t value;
};
std::vector<uint8_t> Magnitudes(int n, std::initializer_list<Run> runs) {
  std::vector<uint8_t> m(static_cast<size_t>(n), 0);
  // Runs are applied in order and overwrite each other, so {1001, 1015, 4} after a run of 5s
  // lowers 15 of its samples by one.
  for (const Run& r : runs) {
    for (int i = r.first; i <= r.last; ++i) m[static_cast<size_t>(i)] = r.value;
  }
  return m;
}

// One FindBurst call. Without a burst, start stays -1, end keeps incomingEnd and span is 0. With
// one, span is end - start + 1, even if end was never updated: start 100 and incoming end 30 give
// -69.
struct BurstCase {
  const char* what;
  std::vector<uint8_t> magnitudes;
  uint8_t level;
  bool pulse;
  PulseFilterParams params;
  int32_t incomingEnd;
  bool found;
  int32_t start, end, span;
};

TEST(FindBurst, Cases) {
  // A window of 4410 samples and the divisor 4: at level 20 the threshold is 20 * 4410 / 4 =
  // 22050. One sample of 20 and 4409 of 5 make 22065, so lowering 15 of them by one just meets it
  // and lowering 16 misses. Near the end of the buffer both shrink: 100 samples need 500.
  const PulseFilterParams p44{4410, 4};
  const int n = 44100;
  const std::vector<BurstCase> cases = {
      {"silence", Magnitudes(n, {}), 20, false, p44, 77, false, -1, 77, 0},
      {"silence with the pulse filter", Magnitudes(n, {}), 20, true, p44, 77, false, -1, 77, 0},
      {"only sample exactly at the level: end and span from the incoming end",
       Magnitudes(n, {{100, 100, 20}}), 20, false, p44, 30, true, 100, 30, -69},
      {"last sample above the level ends the burst",
       Magnitudes(n, {{100, 100, 20}, {200, 300, 21}, {500, 500, 21}, {600, 700, 20}}), 20, false,
       p44, 0, true, 100, 500, 401},
      {"magnitude 128 (raw sample 0) is above the highest level", Magnitudes(n, {{9, 9, 128}}), 127,
       false, p44, 0, true, 9, 9, 1},
      {"a burst in the last sample", Magnitudes(n, {{n - 1, n - 1, 50}}), 20, false, p44, 5, true,
       n - 1, n - 1, 1},
      {"click of a few samples is no burst with the pulse filter",
       Magnitudes(n, {{1000, 1004, 127}}), 20, true, p44, 3, false, -1, 3, 0},
      {"the same click is a burst without it", Magnitudes(n, {{1000, 1004, 127}}), 20, false, p44,
       3, true, 1000, 1004, 5},
      {"tone averaging 5 over 0.1 s from the click is a burst (threshold 22050)",
       Magnitudes(n, {{1000, 1000, 20}, {1001, 1000 + 4409, 5}}), 20, true, p44, 3, true, 1000, 3,
       3 - 1000 + 1},
      {"window sum exactly at the threshold is a burst",
       Magnitudes(n, {{1000, 1000, 20}, {1001, 1000 + 4409, 5}, {1001, 1015, 4}}), 20, true, p44, 3,
       true, 1000, 3, 3 - 1000 + 1},
      {"window sum one below the threshold in every window",
       Magnitudes(n, {{1000, 1000, 20}, {1001, 1000 + 4409, 5}, {1001, 1016, 4}}), 20, true, p44, 3,
       false, -1, 3, 0},
      // The first window holding 1050 samples of 21 (sum 22050) begins at 4640.
      {"window slides past the click to a later tone; the burst starts at the window",
       Magnitudes(n, {{1000, 1000, 20}, {8000, 20000, 21}}), 20, true, p44, 0, true, 4640, 20000,
       20000 - 4640 + 1},
      // 1050 samples of 21 at the very end: only the window ending on the last sample sums to
      // the threshold; the one before it has 22029.
      {"only the last window position, ending on the last sample, reaches the threshold",
       Magnitudes(n, {{1000, 1000, 20}, {n - 1050, n - 1, 21}}), 20, true, p44, 0, true, n - 4410,
       n - 1, 4410},
      {"window shrinks to the rest of the buffer and decides alone",
       Magnitudes(n, {{n - 100, n - 1, 5}, {n - 100, n - 100, 20}}), 20, true, p44, 7, true,
       n - 100, 7, 7 - (n - 100) + 1},
      {"shrunk window below its shrunk threshold", Magnitudes(n, {{n - 100, n - 100, 20}}), 20,
       true, p44, 7, false, -1, 7, 0},
      {"sensitivity 5 accepts an average of 4",
       Magnitudes(n, {{0, 0, 20}, {1, n - 1, 4}}),
       20,
       true,
       {4410, 5},
       0,
       true,
       0,
       0,
       1},
      {"sensitivity 3 rejects the same input",
       Magnitudes(n, {{0, 0, 20}, {1, n - 1, 4}}),
       20,
       true,
       {4410, 3},
       0,
       false,
       -1,
       0,
       0},
  };
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The odd span shows that FindBurst writes it even when nothing is found.
    int32_t start = -1, end = c.incomingEnd, span = 12345;
    const bool found =
        FindBurst(c.magnitudes.data(), 0, static_cast<uint16_t>(c.magnitudes.size() - 1), c.level,
                  c.pulse, c.params, start, end, span);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(span, c.span);
  }
}

TEST(FindBurst, RespectsFromAndTo) {
  // The outer two bursts lie just outside the searched range 11 to 899, so the result must start
  // at 500 and must not stretch to 900.
  auto m = Magnitudes(1000, {{10, 10, 90}, {500, 600, 90}, {900, 900, 90}});
  int32_t start = -1, end = -1, span = 0;
  ASSERT_TRUE(FindBurst(m.data(), 11, 899, 20, false, {100, 4}, start, end, span));
  EXPECT_EQ(start, 500);
  EXPECT_EQ(end, 600);
  EXPECT_EQ(span, 101);
  start = -1;
  end = -1;
  // This range is silent, so end must still be the -1 set above.
  EXPECT_FALSE(FindBurst(m.data(), 601, 899, 20, true, {100, 4}, start, end, span));
  EXPECT_EQ(end, -1);
}

}  // namespace
}  // namespace sky
