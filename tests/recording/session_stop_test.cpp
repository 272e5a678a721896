// Stopping a recording while its workers wait for the host inside synchronised calls, and audio
// that is lost when the consumer falls behind a live input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "support/burst_generator.h"

namespace sky {
namespace {

// Notes which thread posts each synchronised call, so the test knows who is waiting. A call not
// posted by the capture worker is the level monitor's.
struct PostWatch {
  std::atomic<std::thread::id> captureThread{};
  std::promise<void> capturePosted;
  std::atomic<bool> captureSeen{false};
  std::promise<void> monitorPosted;
  std::atomic<bool> monitorSeen{false};
  void OnPost() {
    if (std::this_thread::get_id() == captureThread.load()) {
      if (!captureSeen.exchange(true)) capturePosted.set_value();
    } else if (!monitorSeen.exchange(true)) {
      monitorPosted.set_value();
    }
  }
};

class ThreadNotingConsumer : public test::KeepingConsumer {
 public:
  ThreadNotingConsumer(int rate, PostWatch& watch) : KeepingConsumer(rate), watch_(watch) {}
  void BeginRecording() override {
    watch_.captureThread.store(std::this_thread::get_id());
    KeepingConsumer::BeginRecording();
  }

 private:
  PostWatch& watch_;
};

TEST(SessionStopTest, StopDoesNotHangWhileWorkersWaitInsideSynchronisedCalls) {
  constexpr int kRate = 11025;
  // With an event counted in the first buffer the capture worker waits in the row append beside
  // the level monitor in its dial update; without one only the level monitor waits.
  for (bool captureWaits : {true, false}) {
    PostWatch watch;
    QueuedSyncCall sync([&] { watch.OnPost(); });  // the host never serves on its own
    BurstGenerator generator(kRate, 30 * kRate, {{100, 2000, 90, 500}});
    ProducerWaveInput input(generator, InputPacing::kAsFastAsTaken);
    ThreadNotingConsumer consumer(kRate, watch);
    consumer.countWhen = [&](int buffer) { return captureWaits && buffer == 0; };
    test::NotingHost host;
    SharedRecordingState shared;
    RecordingSession session;
    const RecordingSessionSetup setup{kRate, &input, &consumer, &host, &sync, &shared};
    ASSERT_EQ(session.Start(setup), WaveResult::kOk);
    if (captureWaits) watch.capturePosted.get_future().wait();
    watch.monitorPosted.get_future().wait();
    session.Stop();
    EXPECT_FALSE(session.Recording());
    // The calls that were waiting ran during the stop; the row of the counted event is not lost.
    EXPECT_EQ(consumer.rows.load(), captureWaits ? 1 : 0);
    EXPECT_GE(host.polls, 1);
    EXPECT_EQ(consumer.drops.load(), 1);
    if (captureWaits) {
      EXPECT_EQ(consumer.buffers, 1);  // it never got past the first buffer
    }
  }
}

// A stream in which no two nearby samples are alike, so any shift or gap shows.
class RampSource final : public SampleSource {
 public:
  explicit RampSource(uint64_t total) : total_(total) {}
  size_t Read(uint8_t* out, size_t count) override {
    size_t n = 0;
    while (n < count && next_ < total_) out[n++] = Sample(next_++);
    read_.fetch_add(n);
    return n;
  }
  static uint8_t Sample(uint64_t i) { return static_cast<uint8_t>(i * 7 + i / 251); }
  uint64_t ReadSoFar() const { return read_.load(); }

 private:
  uint64_t total_;
  uint64_t next_ = 0;
  std::atomic<uint64_t> read_{0};
};

TEST(SessionStopTest, AudioLostWhileTheConsumerIsBehindIsCountedAndReported) {
  constexpr int kRate = 11025;
  constexpr uint64_t kTotal = 6 * kRate;
  RampSource source(kTotal);
  std::promise<void> ended;
  ProducerWaveInput input(source, InputPacing::kRealTime, [&] { ended.set_value(); });
  test::KeepingConsumer consumer(kRate);
  // The first buffer is held until the device has had 3.5 s of audio: both buffers are full after
  // 2 s, so about 1.5 s find no free buffer.
  consumer.countWhen = [&](int buffer) {
    while (buffer == 0 && source.ReadSoFar() < kTotal * 7 / 12) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  test::NotingHost host;
  SharedRecordingState shared;
  LockedSyncCall sync;
  RecordingSession session;
  const RecordingSessionSetup setup{kRate, &input, &consumer, &host, &sync, &shared};
  ASSERT_EQ(session.Start(setup), WaveResult::kOk);
  ended.get_future().wait();
  session.Stop();

  const uint64_t lost = session.LostBytes();
  EXPECT_GE(lost, static_cast<uint64_t>(kRate));
  ASSERT_EQ(host.lostReports.size(), 1u);
  EXPECT_DOUBLE_EQ(host.lostReports[0], static_cast<double>(lost) / kRate);
  EXPECT_DOUBLE_EQ(host.lastTotal, static_cast<double>(lost) / kRate);
  // What was kept is the stream with exactly the lost stretch cut out after the first two
  // buffers, then silence up to the end of the last buffer.
  std::vector<uint8_t> expected;
  for (uint64_t i = 0; i < kTotal; ++i) {
    if (i < 2 * kRate || i >= 2 * kRate + lost) expected.push_back(RampSource::Sample(i));
  }
  expected.resize((expected.size() + kRate - 1) / kRate * kRate, 128);
  EXPECT_EQ(consumer.kept, expected);
}

}  // namespace
}  // namespace sky
