// A refused input leaves nothing running, and the same session then records normally.
#include <gtest/gtest.h>

#include <future>

#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "support/burst_generator.h"

namespace sky {
namespace {

TEST(SessionStartTest, RefusedFormatStartsNothingAndALaterStartWorks) {
  BurstGenerator generator(11025, 2 * 11025, {{500, 3000, 70, 400}});
  std::promise<void> ended;
  ProducerWaveInput input(generator, InputPacing::kAsFastAsTaken, [&] { ended.set_value(); });
  test::KeepingConsumer consumer(11025);
  test::NotingHost host;
  SharedRecordingState shared;
  LockedSyncCall sync;
  RecordingSession session;
  RecordingSessionSetup setup;
  setup.input = &input;
  setup.consumer = &consumer;
  setup.host = &host;
  setup.sync = &sync;
  setup.shared = &shared;
  // One rate above and one below the generator's 11025, both tried on the same session.
  for (int refused : {48000, 8000}) {
    setup.sampleRate = refused;
    EXPECT_EQ(session.Start(setup), WaveResult::kBadFormat);
    EXPECT_FALSE(session.Recording());
    session.Stop();  // does nothing when not recording
  }
  // A refused start has to end before the consumer is told to begin, so there is nothing to drop
  // either, and before the host is polled.
  EXPECT_EQ(consumer.begins.load(), 0);
  EXPECT_EQ(consumer.drops.load(), 0);
  EXPECT_EQ(host.polls, 0);

  setup.sampleRate = 11025;
  ASSERT_EQ(session.Start(setup), WaveResult::kOk);
  EXPECT_TRUE(session.Recording());
  // The input's end is awaited first, since an earlier stop could cut the stream short.
  ended.get_future().wait();
  session.Stop();
  // Two seconds fill exactly two buffers, so no silence is added; samples taken by a refused start
  // would be missing here.
  EXPECT_EQ(consumer.kept, GenerateBursts(11025, 2 * 11025, {{500, 3000, 70, 400}}));
  EXPECT_EQ(consumer.begins.load(), 1);
  EXPECT_EQ(consumer.drops.load(), 1);
}

}  // namespace
}  // namespace sky
