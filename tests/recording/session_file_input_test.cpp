// A recording session over an input that runs as fast as the consumer takes the buffers: the
// consumer sees the whole stream in order, and the level polls follow the audio's own time.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "recording/level_monitor_polls.h"
#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "support/burst_generator.h"

namespace sky {
namespace {

struct FastRun {
  std::vector<uint8_t> kept;
  std::vector<uint8_t> levelsSeen;
  int shown = 0;  // dial updates
  std::vector<uint8_t> applied;
  std::vector<RecorderMode> modes;
  int begins = 0, drops = 0;
  uint64_t lost = 0;
};

FastRun RecordFast(int rate, uint64_t samples, const std::vector<GeneratedBurst>& bursts,
                   AutoLevelOptions options, SharedRecordingState& shared) {
  BurstGenerator generator(rate, samples, bursts);
  test::KeepingConsumer consumer(rate, &shared);
  test::NotingHost host;
  const PublishedOptions published(WithAutoLevel(options));
  LockedSyncCall sync;
  std::promise<void> ended;
  ProducerWaveInput input(generator, InputPacing::kAsFastAsTaken, [&] { ended.set_value(); });
  RecordingSession session;
  const RecordingSessionSetup setup{rate, &input, &consumer, &host, &sync, &shared, &published};
  EXPECT_EQ(session.Start(setup), WaveResult::kOk);
  ended.get_future().wait();
  session.Stop();
  std::vector<uint8_t> applied;
  for (const auto& a : host.applied) applied.push_back(a.second);
  return {consumer.kept, consumer.levelsSeen, host.polls,     applied,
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
    EXPECT_GT(run.shown, 0) << rate;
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
  ASSERT_EQ(a.applied.size(), 2u);
  EXPECT_EQ(a.applied[0], 28);
  EXPECT_GT(a.applied[1], 28);
  EXPECT_EQ(first.triggerLevel.load(), a.applied.back());
  // The 1001st poll opens second 10, so the consumer sees the new level from that buffer on;
  // the 2001st opens second 20.
  ASSERT_EQ(a.levelsSeen.size(), 25u);
  EXPECT_EQ(a.levelsSeen[9], 20);
  EXPECT_EQ(a.levelsSeen[10], 28);
  EXPECT_EQ(a.levelsSeen[19], 28);
  EXPECT_EQ(a.levelsSeen[20], a.applied[1]);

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
  EXPECT_EQ(run.modes, (std::vector<RecorderMode>{RecorderMode::kWaiting}));
}

// Changes every buffer it is given in place, as a filter does, after an optional pause.
class OverwritingConsumer final : public test::KeepingConsumer {
 public:
  OverwritingConsumer(int rate, const SharedRecordingState* shared, int pauseEveryMs)
      : KeepingConsumer(rate, shared), rate_(rate), pauseMs_(pauseEveryMs) {}
  bool ProcessBuffer(uint8_t* buffer) override {
    if (pauseMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
    const bool counted = KeepingConsumer::ProcessBuffer(buffer);
    std::fill_n(buffer, rate_, uint8_t{255});
    return counted;
  }

 private:
  int rate_;
  int pauseMs_;
};

// Pauses now and then while it reads, as a loaded machine would.
class PausingSource final : public SampleSource {
 public:
  PausingSource(SampleSource& inner, int everyReads) : inner_(inner), every_(everyReads) {}
  size_t Read(uint8_t* out, size_t count) override {
    if (every_ > 0 && ++reads_ % every_ == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(300 + reads_ % 7 * 200));
    }
    return inner_.Read(out, count);
  }

 private:
  SampleSource& inner_;
  int every_;
  int reads_ = 0;
};

TEST(SessionFileInputTest, PollsMeasureTheSamplesAsTheyCameInWhateverTheThreadsTiming) {
  // The consumer turns every buffer to full scale once it has it. The polls must never see that:
  // the automatic levels are those of the stream itself, with the capture worker or the input
  // slowed down, run after run.
  constexpr int kRate = 11025;
  constexpr uint64_t kSamples = 32 * kRate;
  const std::vector<GeneratedBurst> bursts = {{0, 12 * kRate, 21, kRate / 4.0},
                                              {12 * kRate, 9 * kRate, 61, kRate / 4.0},
                                              {21 * kRate, 11 * kRate, 21, kRate / 4.0}};
  const std::vector<uint8_t> stream = GenerateBursts(kRate, kSamples, bursts);
  LevelPolls reference(kRate, {true, 0});
  std::vector<uint8_t> expected;  // the trigger level at each buffer
  uint8_t level = 20;
  for (uint64_t b = 0; b < 32; ++b) {
    reference.SamplesArrived(stream.data() + b * kRate, kRate);
    if (const auto due = reference.TakeAutoLevel(b)) level = *due;
    expected.push_back(level);
  }
  ASSERT_EQ(expected[9], 20);
  ASSERT_EQ(expected[10], 28);
  ASSERT_GT(expected[20], 28);

  const struct {
    int consumerPauseMs, sourcePauseEvery;
  } loads[] = {{0, 0}, {15, 0}, {0, 9}, {4, 13}};
  for (const auto& load : loads) {
    for (int run = 0; run < 2; ++run) {
      BurstGenerator generator(kRate, kSamples, bursts);
      PausingSource source(generator, load.sourcePauseEvery);
      SharedRecordingState shared;
      OverwritingConsumer consumer(kRate, &shared, load.consumerPauseMs);
      test::NotingHost host;
      const PublishedOptions published(WithAutoLevel({true, 0}));
      LockedSyncCall sync;
      std::promise<void> ended;
      ProducerWaveInput input(source, InputPacing::kAsFastAsTaken, [&] { ended.set_value(); });
      RecordingSession session;
      ASSERT_EQ(session.Start({kRate, &input, &consumer, &host, &sync, &shared, &published}),
                WaveResult::kOk);
      ended.get_future().wait();
      session.Stop();
      EXPECT_EQ(consumer.levelsSeen, expected)
          << "consumer pause " << load.consumerPauseMs << " ms, source pause every "
          << load.sourcePauseEvery << " reads, run " << run;
    }
  }
}

}  // namespace
}  // namespace sky
