// A recording session over an input that runs as fast as the consumer takes the buffers: the
// consumer sees the whole stream in order, and the level polls follow the audio's own time.
#include <gtest/gtest.h>

#include <future>

#include "platform/producer_wave_input.h"
#include "session_test_support.h"
#include "support/burst_generator.h"

namespace sky {
namespace {

struct FastRun {
  std::vector<uint8_t> kept;
  std::vector<uint8_t> levelsSeen;
  int polls = 0;  // shown when the end of the stream was reported
  std::vector<std::pair<int, uint8_t>> applied;
  std::vector<uint8_t> modes;
  int begins = 0, drops = 0;
  uint64_t lost = 0;
};

FastRun RecordFast(int rate, uint64_t samples, const std::vector<GeneratedBurst>& bursts,
                   AutoLevelOptions options, SharedRecordingState& shared) {
  BurstGenerator generator(rate, samples, bursts);
  test::KeepingConsumer consumer(rate, &shared);
  test::NotingHost host;
  host.options = options;
  LockedSyncCall sync;
  std::promise<void> ended;
  int pollsAtEnd = 0;
  ProducerWaveInput input(generator, InputPacing::kAsFastAsTaken, [&] {
    const auto lock = sync.Lock();
    pollsAtEnd = host.polls;
    ended.set_value();
  });
  RecordingSession session;
  const RecordingSessionSetup setup{
      rate, &input, &consumer, &host, &sync, &shared, input.AudioTimePacer()};
  EXPECT_EQ(session.Start(setup), WaveResult::kOk);
  ended.get_future().wait();
  session.Stop();
  return {consumer.kept, consumer.levelsSeen, pollsAtEnd,     host.applied,
          host.modes,    consumer.begins,     consumer.drops, session.LostBytes()};
}

TEST(SessionFileInputTest, ConsumerGetsTheWholeStreamInOrderPaddedWithSilence) {
  for (int rate : {11025, 22050, 44100}) {
    const uint64_t samples = 5 * rate + rate / 2;
    const std::vector<GeneratedBurst> bursts = {
        {static_cast<uint64_t>(rate) - 300, 700, 90, 700},  // crosses the first buffer boundary
        {static_cast<uint64_t>(3 * rate + 17), 1000, 40, 300}};
    SharedRecordingState shared;
    const FastRun run = RecordFast(rate, samples, bursts, {}, shared);
    std::vector<uint8_t> expected = GenerateBursts(rate, samples, bursts);
    expected.resize(6 * static_cast<size_t>(rate), 128);
    EXPECT_EQ(run.kept, expected) << rate;
    EXPECT_EQ(run.begins, 1);
    EXPECT_EQ(run.drops, 1);
    EXPECT_EQ(run.lost, 0u);
    // One poll per 10 ms step of the stream, its padding included; the last poll may still be
    // under way when the end is reported.
    EXPECT_NEAR(run.polls, 600, 1) << rate;
  }
}

TEST(SessionFileInputTest, AutomaticLevelComesAtThe1001stPollAndEveryRunGivesTheSameLevels) {
  constexpr int kRate = 11025;
  // A steady quarter-rate tone of peak 21 (the drift makes it average 20), with a louder stretch
  // from second 12 to 16 that raises the second automatic level.
  const std::vector<GeneratedBurst> bursts = {{0, 12 * kRate, 21, kRate / 4.0},
                                              {12 * kRate, 4 * kRate, 61, kRate / 4.0},
                                              {16 * kRate, 9 * kRate, 21, kRate / 4.0}};
  SharedRecordingState first;
  const FastRun a = RecordFast(kRate, 25 * kRate, bursts, {true, 0}, first);
  ASSERT_GE(a.applied.size(), 2u);
  EXPECT_EQ(a.applied[0], (std::pair<int, uint8_t>{1001, 28}));
  EXPECT_EQ(a.applied[1].first, 2001);
  EXPECT_GT(a.applied[1].second, 28);
  EXPECT_EQ(first.triggerLevel.load(), a.applied.back().second);
  // The level the consumer saw changed at the buffer the 1001st poll falls in: polls 0..1000
  // cover the first ten seconds.
  ASSERT_EQ(a.levelsSeen.size(), 25u);
  EXPECT_EQ(a.levelsSeen[9], 20);
  EXPECT_EQ(a.levelsSeen[11], 28);

  for (int shift : {0, 15}) {
    SharedRecordingState s1, s2;
    const FastRun r1 = RecordFast(kRate, 25 * kRate, bursts, {true, shift}, s1);
    const FastRun r2 = RecordFast(kRate, 25 * kRate, bursts, {true, shift}, s2);
    EXPECT_EQ(r1.applied, r2.applied) << shift;
    EXPECT_EQ(r1.levelsSeen, r2.levelsSeen) << shift;
  }
}

TEST(SessionFileInputTest, ModeLabelFollowsTheRecorderModeOnlyWhenItChanges) {
  constexpr int kRate = 11025;
  SharedRecordingState shared;
  const FastRun run = RecordFast(kRate, 3 * kRate, {}, {}, shared);
  // The label starts unset, so the first poll shows Waiting, and nothing changes after.
  EXPECT_EQ(run.modes, (std::vector<uint8_t>{kWaiting}));
}

}  // namespace
}  // namespace sky
