// A file or stdin recorded on one thread gives what the threaded capture path gives for the same
// audio: the same rows and the same event files, with the filter and the automatic level on,
// however the threaded path's threads happen to run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "eventlog/event_log.h"
#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "recording/table_recorder.h"
#include "support/burst_generator.h"
#include "support/files.h"
#include "support/fixed_time.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;
constexpr uint64_t kSamples = 34 * kRate + kRate / 3;

// Band-pass filter, event files written.
RecordingOptions Filtered(AutoLevelOptions autoLevel) {
  RecordingOptions options;
  options.filter = FilterChoice::kBandPass;
  options.pulse = {};
  options.stopAfter = 1;
  options.autoLevel = autoLevel;
  return options;
}

// Pauses the input's thread now and then.
class PausingSource final : public SampleSource {
 public:
  PausingSource(SampleSource& inner, int everyReads) : inner_(inner), every_(everyReads) {}
  size_t Read(uint8_t* out, size_t count) override {
    if (every_ > 0 && ++reads_ % every_ == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return inner_.Read(out, count);
  }

 private:
  SampleSource& inner_;
  int every_;
  int reads_ = 0;
};

// A hum at the band's upper edge that sets the automatic level, and echoes of which the quieter
// ones count only once that level has come down from the start level of 60.
const std::vector<GeneratedBurst> kAudio = {{0, 3 * kRate, 30, 3000},
                                            {3 * kRate, kRate / 2, 80, 900},
                                            {3 * kRate + kRate / 2, 9 * kRate, 30, 3000},
                                            {12 * kRate + 300, kRate / 2, 55, 1000},
                                            {13 * kRate, 9 * kRate, 30, 3000},
                                            {22 * kRate + kRate - 200, kRate / 2, 52, 1100},
                                            {24 * kRate, 10 * kRate, 30, 3000}};

struct Outcome {
  std::vector<std::string> rows;  // name, duration and mark of each row
  std::map<std::string, std::string> files;
  std::vector<uint8_t> levelsApplied;
  uint64_t buffers = 0;

  bool operator==(const Outcome&) const = default;
};

Outcome Collect(EventLog& log, const test::NotingHost& host, const TableRecorder& recorder) {
  Outcome o;
  for (int row = 1; row <= log.Table().EventCount(); ++row) {
    std::string line(log.Table().Cell(row, kNameColumn));
    line += "|";
    line += log.Table().Cell(row, kDurationColumn);
    line += "|";
    line += log.Table().Cell(row, kMarkColumn);
    o.rows.push_back(line);
  }
  for (const auto& entry : fs::directory_iterator(log.Identity().AudioFolder)) {
    o.files[entry.path().filename().string()] = test::ReadFileBytes(entry.path());
  }
  for (const auto& a : host.applied) o.levelsApplied.push_back(a.second);
  o.buffers = recorder.BuffersHandled();
  return o;
}

class StreamRecordingTest : public ::testing::Test {
 protected:
  // One recording into a new table of its own folder, on one thread or through the workers.
  Outcome Record(bool oneThread, int workerPauseMs = 0, int sourcePauseEvery = 0) {
    const fs::path dir = temp_.path() / std::to_string(runs_++);
    fs::create_directories(dir);
    EventLog log(dir);
    EXPECT_FALSE(log.NewTable().has_value());
    const PublishedOptions options(Filtered({true, 0}));
    test::NotingHost host;
    LockedSyncCall sync;
    SharedRecordingState shared;
    shared.triggerLevel.store(60);
    RecordingClock clock(UnixSecondsFromUtc(test::At(2026, 12, 14, 21, 59, 0)));
    TableRecorder recorder({log, options, host, sync, shared, clock});
    BurstGenerator generator(kRate, kSamples, kAudio);
    TableRecordingInput in;
    in.sampleRate = kRate;
    if (oneThread) {
      const std::atomic<bool> stop{false};
      recorder.RecordStream([&](uint8_t* out, size_t n) { return generator.Read(out, n); }, in,
                            stop);
    } else {
      PausingSource source(generator, sourcePauseEvery);
      std::promise<void> done;
      ProducerWaveInput input(source, InputPacing::kAsFastAsTaken, [&] { done.set_value(); });
      in.wave = &input;
      // The capture worker asks for the length before each buffer: slowed down there.
      in.streamLength = [&input, workerPauseMs] {
        if (workerPauseMs > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(workerPauseMs));
        return input.StreamLength();
      };
      EXPECT_EQ(recorder.Start(in), WaveResult::kOk);
      done.get_future().wait();
      recorder.Stop();
    }
    return Collect(log, host, recorder);
  }

  test::TempFolder temp_{"sky_stream_recording"};
  int runs_ = 0;
};

TEST_F(StreamRecordingTest, OneThreadGivesTheRowsAndFilesOfTheWorkersUnderAnyTiming) {
  const Outcome single = Record(true);
  // The loud echo counts at the start level; the automatic level (set at seconds 10, 20 and 30)
  // comes down far enough for a quieter one to count too. The last, partial second is not
  // recorded.
  EXPECT_EQ(single.buffers, 34u);
  ASSERT_EQ(single.levelsApplied.size(), 3u);
  EXPECT_LT(single.levelsApplied[1], 52);
  ASSERT_GE(single.rows.size(), 2u);
  EXPECT_EQ(single.files.size(), single.rows.size());

  EXPECT_EQ(Record(false), single);
  EXPECT_EQ(Record(false, 20), single) << "capture worker slowed down";
  EXPECT_EQ(Record(false, 0, 7), single) << "input slowed down";
  EXPECT_EQ(Record(true), single);
}

TEST_F(StreamRecordingTest, AStopEndsTheOneThreadRecordingBeforeItsNextSecond) {
  const fs::path dir = temp_.path() / "stop";
  fs::create_directories(dir);
  EventLog log(dir);
  ASSERT_FALSE(log.NewTable().has_value());
  const PublishedOptions options(Filtered({}));
  test::NotingHost host;
  LockedSyncCall sync;
  SharedRecordingState shared;
  shared.triggerLevel.store(60);
  RecordingClock clock(UnixSecondsFromUtc(test::At(2026, 12, 14, 21, 59, 0)));
  TableRecorder recorder({log, options, host, sync, shared, clock});
  BurstGenerator generator(kRate, kSamples, kAudio);
  std::atomic<bool> stop{false};
  TableRecordingInput in;
  in.sampleRate = kRate;
  int seconds = 0;
  recorder.RecordStream([&](uint8_t* out, size_t n) { return generator.Read(out, n); }, in, stop,
                        [&] {
                          if (++seconds == 5) stop.store(true);
                        });
  EXPECT_EQ(recorder.BuffersHandled(), 5u);
  // The echo of second 3 closed in second 4 and has its row; the first poll showed the mode.
  EXPECT_EQ(log.Table().EventCount(), 1);
  EXPECT_EQ(host.modes, (std::vector<RecorderMode>{RecorderMode::kWaiting, RecorderMode::kRecording,
                                                   RecorderMode::kWaiting}));
}

}  // namespace
}  // namespace sky
