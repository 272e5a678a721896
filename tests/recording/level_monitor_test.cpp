// The level monitor's arithmetic: peaks, the hand's fall and drift, and the automatic level.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "recording/level_monitor_meter.h"
#include "recording/level_monitor_polls.h"

namespace sky {
namespace {

constexpr int kRate = 11025;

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
  LevelMeter meter;
  meter.Poll(0);
  EXPECT_EQ(meter.DisplayLevel(), 0u);
  meter.Poll(100);
  EXPECT_EQ(meter.DisplayLevel(), 100u);

  // Silent polls from here on: gaps of 100, 90, ... shrink by a tenth until below 10.
  std::vector<uint32_t> shown;
  for (int i = 0; i < 60; ++i) {
    meter.Poll(0);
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

TEST(LevelMeterTest, OptionsAreReadAtTheFirstPollAndEvery256th) {
  LevelMeter meter;
  std::vector<int> turns;
  for (int poll = 0; poll < 600; ++poll) {
    if (meter.TakeOptionsTurn()) turns.push_back(poll);
  }
  EXPECT_EQ(turns, (std::vector<int>{0, 256, 512}));
}

// Runs polls of a steady peak and returns the polls at which a new level was due, with the level.
std::vector<std::pair<int, int32_t>> RunAutoLevel(LevelMeter& meter, uint8_t peak, int polls) {
  std::vector<std::pair<int, int32_t>> due;
  for (int i = 1; i <= polls; ++i) {
    meter.Poll(peak);
    if (meter.StepAutoLevel()) due.push_back({i, meter.AutoLevel()});
  }
  return due;
}

TEST(LevelMeterTest, AutomaticLevelFromTheAverageOf1000PollsHeldWithin1To127) {
  struct Case {
    uint8_t peak;  // the same in every poll
    int32_t shift;
    int32_t autoLevel;
    uint8_t triggerLevel;
  };
  // A steady peak M averages M - 1: the drift takes one off at every twelfth poll, 83 times in
  // 1000, and the reading restores it at the next poll.
  const Case cases[] = {
      {21, 0, 28, 28},      // average 20
      {128, 15, 150, 127},  // full scale (average 127) plus the largest shift
      {4, -15, -4, 1},      // average 3 with shift -15
      {1, -8, 0, 1},        // average 0
      {0, -7, 1, 1},        // silence averages 0
      {127, 0, 134, 127},   // average 126
  };
  for (const auto& c : cases) {
    LevelMeter meter;
    meter.SetOptions({true, c.shift});
    const auto due = RunAutoLevel(meter, c.peak, 2001);
    ASSERT_EQ(due.size(), 2u) << int(c.peak);
    EXPECT_EQ(due[0].first, 1001);  // first level at the 1001st poll with automatic level on
    EXPECT_EQ(due[1].first, 2001);
    EXPECT_EQ(due[0].second, c.autoLevel);
    EXPECT_EQ(BoundTriggerLevel(due[0].second), c.triggerLevel);
  }
}

TEST(LevelMeterTest, SwitchedOffAutomaticLevelKeepsItsSumAndCount) {
  LevelMeter meter;  // a steady peak of 41, averaging 40
  meter.SetOptions({true, 0});
  EXPECT_TRUE(RunAutoLevel(meter, 41, 600).empty());
  meter.SetOptions({false, 0});
  EXPECT_TRUE(RunAutoLevel(meter, 41, 5000).empty());
  meter.SetOptions({true, 0});
  const auto due = RunAutoLevel(meter, 41, 401);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].first, 401);
  EXPECT_EQ(due[0].second, 48);
}

// The last sample of poll k of the stream: poll n of second s ends at n * rate / 100 of it.
uint64_t PollEnd(int rate, uint64_t k) {
  return k / 100 * static_cast<uint64_t>(rate) + k % 100 * static_cast<uint64_t>(rate) / 100;
}

TEST(LevelPollsTest, EachPollRunsWhenTheLastSampleOfItsRangeArrives) {
  for (int rate : {11025, 22050, 44100}) {
    LevelPolls polls(rate, AutoLevelOptions{});
    const uint8_t silence = 128;
    uint64_t k = 0;
    for (uint64_t i = 0; i < 3 * static_cast<uint64_t>(rate); ++i) {
      polls.SamplesArrived(&silence, 1);
      if (i == PollEnd(rate, k)) ++k;
      ASSERT_EQ(polls.Polls(), k) << rate << " sample " << i;
    }
    EXPECT_EQ(k, 300u);
  }
}

// Polls the stream in chunks of the given sizes (repeated) and notes the level after each poll.
std::vector<uint32_t> LevelsByPoll(const std::vector<uint8_t>& stream, std::vector<size_t> chunks,
                                   AutoLevelOptions options = {},
                                   std::vector<int>* autoLevels = nullptr) {
  LevelPolls polls(kRate, options);
  std::vector<uint32_t> levels;
  size_t at = 0;
  for (size_t c = 0; at < stream.size(); ++c) {
    const size_t n = std::min(chunks[c % chunks.size()], stream.size() - at);
    // One sample at a time inside the chunk is not needed: a chunk holds at most one poll end
    // when chunks are short, and the level after a longer one is checked at its end.
    polls.SamplesArrived(stream.data() + at, n);
    at += n;
    levels.resize(polls.Polls(), polls.DisplayLevel());
    if (autoLevels && at % kRate == 0) {
      const auto level = polls.TakeAutoLevel(at / kRate - 1);
      autoLevels->push_back(level ? *level : 0);
    }
  }
  return levels;
}

TEST(LevelPollsTest, APollAcrossASecondBoundaryTakesBothEndsOfItsRange) {
  struct Case {
    uint8_t tailSample, headSample;  // the last sample of second 0 and the first of second 1
    uint32_t expected;
  };
  const Case cases[] = {{28, 98, 100}, {158, 0, 128}, {128, 128, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> stream(2 * kRate, 128);
    stream[kRate - 1] = c.tailSample;
    stream[kRate] = c.headSample;
    const auto levels = LevelsByPoll(stream, {1});
    ASSERT_GE(levels.size(), 101u);
    EXPECT_EQ(levels[99], 0u);  // poll 99 of second 0 ends before the tail
    EXPECT_EQ(levels[100], c.expected);
  }
}

TEST(LevelPollsTest, ReadingsAndAutomaticLevelsDoNotDependOnHowTheSamplesArrive) {
  // A steady tone with a loud stretch, 25 s at 11025 samples per second.
  std::vector<uint8_t> stream(25 * kRate);
  for (size_t i = 0; i < stream.size(); ++i) {
    const int amplitude = i >= 12 * kRate && i < 16 * kRate ? 61 : 21;
    stream[i] = static_cast<uint8_t>(128 + (i % 4 == 1 ? amplitude : i % 4 == 3 ? -amplitude : 0));
  }
  std::vector<int> bySample, bySecond, byOddChunks;
  const auto a = LevelsByPoll(stream, {1}, {true, 0}, &bySample);
  const auto b = LevelsByPoll(stream, {kRate}, {true, 0}, &bySecond);
  const auto c = LevelsByPoll(stream, {7, 1000, 333, 4096}, {true, 0}, &byOddChunks);
  EXPECT_EQ(a.size(), 2500u);
  EXPECT_EQ(a.back(), b.back());
  EXPECT_EQ(a.back(), c.back());
  ASSERT_EQ(bySample.size(), 25u);
  EXPECT_EQ(bySample, bySecond);
  // The 1001st poll opens second 10: its level is that second's, from the 1000 polls before.
  std::vector<int> expected(25, 0);
  expected[10] = 28;
  expected[20] = bySample[20];
  EXPECT_EQ(bySample, expected);
  EXPECT_GT(bySample[20], 28);
  // Chunks that end off the second boundaries still give the same levels to the same seconds.
  LevelPolls polls(kRate, {true, 0});
  polls.SamplesArrived(stream.data(), 10 * kRate + 5);
  EXPECT_FALSE(polls.TakeAutoLevel(9));
  EXPECT_EQ(polls.TakeAutoLevel(10), std::optional<uint8_t>(28));
}

TEST(LevelPollsTest, NoPollRunsPastTheEndOfTheSamples) {
  // Exactly ten seconds: the poll that would set the first automatic level needs the first
  // sample of second 10, which never comes.
  std::vector<uint8_t> stream(10 * kRate, 149);
  LevelPolls polls(kRate, {true, 0});
  polls.SamplesArrived(stream.data(), stream.size());
  EXPECT_EQ(polls.Polls(), 1000u);
  for (uint64_t b = 0; b < 12; ++b) EXPECT_FALSE(polls.TakeAutoLevel(b)) << b;
}

TEST(LevelPollsTest, TheHeldLevelIsThePeakSinceItWasLastTakenAndAtLeastTheLatest) {
  std::vector<uint8_t> stream(kRate, 128);
  stream[500] = 228;  // magnitude 100, in poll 5; the hand then falls
  LevelPolls polls(kRate, AutoLevelOptions{});
  polls.SamplesArrived(stream.data(), 2000);
  EXPECT_LT(polls.DisplayLevel(), 100u);
  EXPECT_EQ(polls.TakeHeldLevel(), 100u);
  // Taken: now the latest reading, falling, until a higher one comes.
  const uint32_t latest = polls.DisplayLevel();
  EXPECT_EQ(polls.TakeHeldLevel(), latest);
  // Five more polls of a falling hand: the first of them is the highest.
  polls.SamplesArrived(stream.data() + 2000, 500);
  const uint32_t held = polls.TakeHeldLevel();
  EXPECT_LE(held, latest);
  EXPECT_GT(held, polls.DisplayLevel());
}

// The level after each poll, the stream given sample by sample except for the samples
// [from, to), given in one piece (short enough to hold at most one poll's end).
std::vector<uint32_t> LevelsWithOnePiece(const std::vector<uint8_t>& stream, size_t from,
                                         size_t to) {
  LevelPolls polls(kRate, AutoLevelOptions{});
  std::vector<uint32_t> levels;
  for (size_t at = 0; at < stream.size();) {
    const size_t n = at == from ? to - from : 1;
    polls.SamplesArrived(stream.data() + at, n);
    at += n;
    levels.resize(polls.Polls(), polls.DisplayLevel());
  }
  return levels;
}

TEST(LevelPollsTest, ASampleAtAPollsEndCountsInThatPollAndInTheNext) {
  // One loud sample (magnitude 100) exactly at the last sample of poll k, silence around it:
  // poll k and poll k + 1 both read 100, so the hand holds; poll k + 2 reads 0 and it falls by
  // a tenth. However the samples come: one by one, in a piece that ends on it, in one that
  // begins with it, in one around it.
  for (const uint64_t poll : {5u, 99u, 100u, 250u}) {
    const size_t end = PollEnd(kRate, poll);
    struct Piece {
      size_t from, to;
    };
    for (const Piece piece :
         {Piece{0, 1}, Piece{end - 50, end + 1}, Piece{end, end + 50}, Piece{end - 30, end + 30}}) {
      std::vector<uint8_t> stream(3 * kRate, 128);
      stream[end] = 228;
      const auto levels = LevelsWithOnePiece(stream, piece.from, piece.to);
      ASSERT_GT(levels.size(), poll + 2);
      const std::string where =
          "poll " + std::to_string(poll) + ", piece from " + std::to_string(piece.from);
      EXPECT_EQ(levels[poll - 1], 0u) << where;
      EXPECT_EQ(levels[poll], 100u) << where;
      EXPECT_EQ(levels[poll + 1], 100u) << where;
      EXPECT_EQ(levels[poll + 2], 90u) << where;
    }
  }
}

TEST(LevelPollsTest, OptionsPublishedBeforeAnOptionsTurnApplyAtThatTurn) {
  PublishedOptions published(WithAutoLevel({false, 0}));
  LevelPolls polls(kRate, published);
  std::vector<uint8_t> loud(kRate, 149);
  polls.SamplesArrived(loud.data(), 1);  // poll 0 takes "off"
  // Switched on after poll 0: poll 256 (second 2, poll 56) takes it and counts itself, so the
  // 1001st poll with automatic level on is poll 1256, in second 12. A change that waited for
  // the turn after (poll 512) would set the level only in second 15.
  published.Publish(WithAutoLevel({true, 0}));
  polls.SamplesArrived(loud.data(), kRate - 1);
  for (uint64_t b = 0; b < 16; ++b) {
    EXPECT_EQ(polls.TakeAutoLevel(b).has_value(), b == 12) << b;
    polls.SamplesArrived(loud.data(), kRate);
  }
  // Switched off in second 17: turn 1792 takes it, so the level that poll 2256 (second 22)
  // would have set never comes.
  published.Publish(WithAutoLevel({false, 0}));
  for (uint64_t b = 16; b < 24; ++b) {
    EXPECT_FALSE(polls.TakeAutoLevel(b).has_value()) << b;
    polls.SamplesArrived(loud.data(), kRate);
  }
}

}  // namespace
}  // namespace sky
