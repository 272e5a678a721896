// The level monitor's arithmetic: peaks, the hand's fall and drift, and the automatic level.
#include <gtest/gtest.h>

#include <vector>

#include "recording/level_monitor_meter.h"

namespace sky {
namespace {

constexpr int kRate = 11025;

// Two capture buffers of silence that a test writes samples into.
struct Buffers {
  std::vector<uint8_t> b[2] = {std::vector<uint8_t>(kRate, 128), std::vector<uint8_t>(kRate, 128)};
  const uint8_t* ptr[2] = {b[0].data(), b[1].data()};
};

TEST(PeakOfRangeTest, LargestMagnitudeWithBothEndsIncluded) {
  const std::vector<uint8_t> s = {128, 0, 129, 255, 127, 200, 128};
  struct Case {
    uint16_t from, to;
    uint8_t peak;
  };
  const Case cases[] = {
      {0, 0, 0},    // silence
      {1, 1, 128},  // sample 0 is the largest magnitude
      {2, 3, 127},  // 255 gives 127
      {2, 2, 1},    // 129 gives 1
      {4, 4, 1},    // 127 gives 1
      {4, 5, 72},   // the last index counts
      {3, 2, 0},    // to < from
      {0, 6, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PeakOfRange(s.data(), c.from, c.to), c.peak) << c.from << ".." << c.to;
  }
}

TEST(LevelMeterTest, LoudSampleShowsAtOnceThenFallsByATenthThenDriftsEveryEleventhPoll) {
  Buffers buf;
  LevelMeter meter(kRate);
  meter.Measure(buf.ptr, 0);
  EXPECT_EQ(meter.DisplayLevel(), 0u);
  buf.b[0][50] = 28;  // magnitude 100
  meter.Measure(buf.ptr, 60);
  EXPECT_EQ(meter.DisplayLevel(), 100u);

  // Silent polls from here on: gaps of 100, 90, ... shrink by a tenth until below 10.
  std::vector<uint32_t> shown;
  uint64_t p = 60;
  for (int i = 0; i < 60; ++i) {
    p += 100;
    meter.Measure(buf.ptr, p);
    shown.push_back(meter.DisplayLevel());
  }
  const std::vector<uint32_t> fall = {90, 81, 73, 66, 60, 54, 49, 45, 41, 37, 34, 31, 28, 26,
                                      24, 22, 20, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9};
  ASSERT_GT(shown.size(), fall.size());
  for (size_t i = 0; i < fall.size(); ++i) EXPECT_EQ(shown[i], fall[i]) << "poll " << i;
  // From 9 the hand no longer falls but drifts by 0.1 steps. The first silent poll (0 to 0) left
  // 0.1 in the counter and the falling polls did not clear it, so the first drop comes at the
  // tenth unchanged poll; after that every eleventh unchanged poll drops it by one.
  size_t i = fall.size();
  for (int k = 0; k < 9; ++k, ++i) EXPECT_EQ(shown[i], 9u) << "poll " << i;
  EXPECT_EQ(shown[i], 8u);
  ++i;
  for (int k = 0; k < 10; ++k, ++i) EXPECT_EQ(shown[i], 8u) << "poll " << i;
  EXPECT_EQ(shown[i], 7u);
}

TEST(LevelMeterTest, PollAcrossTheBufferBoundaryTakesTheLargerPartialPeak) {
  struct Case {
    uint8_t tailSample, headSample;
    uint32_t expected;
  };
  const Case cases[] = {{28, 98, 100}, {158, 0, 128}, {128, 128, 0}};
  for (const auto& c : cases) {
    Buffers buf;
    LevelMeter meter(kRate);
    meter.Measure(buf.ptr, kRate - 100);
    buf.b[0][kRate - 1] = c.tailSample;
    buf.b[1][20] = c.headSample;
    meter.Measure(buf.ptr, kRate + 20);
    EXPECT_EQ(meter.DisplayLevel(), c.expected);
  }
  // The third buffer is buffer 0 again.
  Buffers buf;
  LevelMeter meter(kRate);
  meter.Measure(buf.ptr, 2 * kRate - 5);
  buf.b[0][3] = 20;
  meter.Measure(buf.ptr, 2 * kRate + 3);
  EXPECT_EQ(meter.DisplayLevel(), 108u);
}

TEST(LevelMeterTest, OptionsAreReadAtTheFirstPollAndEvery256th) {
  LevelMeter meter(kRate);
  std::vector<int> turns;
  for (int poll = 0; poll < 600; ++poll) {
    if (meter.TakeOptionsTurn()) turns.push_back(poll);
  }
  EXPECT_EQ(turns, (std::vector<int>{0, 256, 512}));
}

// Runs polls of a steady peak and returns the polls at which a new level was due, with the level.
std::vector<std::pair<int, int32_t>> RunAutoLevel(LevelMeter& meter, Buffers& buf, int polls,
                                                  uint64_t& p) {
  std::vector<std::pair<int, int32_t>> due;
  for (int i = 1; i <= polls; ++i) {
    p += 100;
    meter.Measure(buf.ptr, p);
    if (meter.StepAutoLevel()) due.push_back({i, meter.AutoLevel()});
  }
  return due;
}

TEST(LevelMeterTest, AutomaticLevelFromTheAverageOf1000PollsHeldWithin1To127) {
  struct Case {
    uint8_t sample;  // a steady peak magnitude of |sample - 128| in every poll
    int32_t shift;
    int32_t autoLevel;
    uint8_t triggerLevel;
  };
  // A steady peak M averages M - 1: the drift takes one off at every twelfth poll, 83 times in
  // 1000, and the reading restores it at the next poll.
  const Case cases[] = {
      {149, 0, 28, 28},    // average 20
      {0, 15, 150, 127},   // full scale (average 127) plus the largest shift
      {132, -15, -4, 1},   // average 3 with shift -15
      {129, -8, 0, 1},     // average 0
      {128, -7, 1, 1},     // silence averages 0
      {255, 0, 134, 127},  // average 126
  };
  for (const auto& c : cases) {
    Buffers buf;
    for (auto& b : buf.b) b.assign(kRate, c.sample);
    LevelMeter meter(kRate);
    meter.SetOptions({true, c.shift});
    uint64_t p = 0;
    const auto due = RunAutoLevel(meter, buf, 2001, p);
    ASSERT_EQ(due.size(), 2u) << int(c.sample);
    EXPECT_EQ(due[0].first, 1001);  // first level at the 1001st poll with automatic level on
    EXPECT_EQ(due[1].first, 2001);
    EXPECT_EQ(due[0].second, c.autoLevel);
    EXPECT_EQ(BoundTriggerLevel(due[0].second), c.triggerLevel);
  }
}

TEST(LevelMeterTest, SwitchedOffAutomaticLevelKeepsItsSumAndCount) {
  Buffers buf;
  for (auto& b : buf.b) b.assign(kRate, 169);  // magnitude 41, averaging 40
  LevelMeter meter(kRate);
  uint64_t p = 0;
  meter.SetOptions({true, 0});
  EXPECT_TRUE(RunAutoLevel(meter, buf, 600, p).empty());
  meter.SetOptions({false, 0});
  EXPECT_TRUE(RunAutoLevel(meter, buf, 5000, p).empty());
  meter.SetOptions({true, 0});
  const auto due = RunAutoLevel(meter, buf, 401, p);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].first, 401);
  EXPECT_EQ(due[0].second, 48);
}

}  // namespace
}  // namespace sky
