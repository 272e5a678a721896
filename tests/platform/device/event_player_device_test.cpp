// Sequential playback for real: three event files played through QAudioSink into the test
// server's sink while its monitor is recorded, then found again in the recording.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <thread>

#include "common/safe_file.h"
#include "common/wav_header.h"
#include "platform/qt_event_player.h"
#include "platform/qt_play_timer.h"
#include "sound_runs.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 11025;

// An event file as the recorder writes it: 8-bit mono, a 1 kHz tone of the given length; its
// header may claim another rate.
void WriteEventFile(const fs::path& path, double seconds, int32_t headerRate = kRate) {
  const auto samples = static_cast<size_t>(seconds * kRate);
  WavHeaderBytes header = MakeWavHeaderTemplate(headerRate);
  const uint64_t length = kWavHeaderSize + samples;
  const WavLengthField riff = RiffLengthField(length), data = DataLengthField(length);
  std::copy(riff.begin(), riff.end(), header.begin() + kRiffLengthOffset);
  std::copy(data.begin(), data.end(), header.begin() + kDataLengthOffset);
  std::string bytes(header.begin(), header.end());
  for (size_t i = 0; i < samples; ++i) {
    bytes += static_cast<char>(128 +
                               std::lround(90 * std::sin(2 * std::numbers::pi * 1000 * i / kRate)));
  }
  ASSERT_TRUE(WriteFileReplacing(path, bytes));
}

class RowsHost final : public PlaybackHost {
 public:
  std::vector<fs::path> rows;
  int current = 1;
  bool playing = false;
  int EventCount() const override { return static_cast<int>(rows.size()); }
  int CurrentRow() const override { return current; }
  void SelectRow(int row) override { current = row; }
  std::optional<fs::path> AudioPathOfRow(int row) const override { return rows.at(row - 1); }
  void SetTableInputEnabled(bool) override {}
  void ShowMode(std::string_view) override {}
  void SetPlaying(bool on) override { playing = on; }
  bool Recording() const override { return false; }
  void StopRecording() override {}
  void EnableTableCommands() override {}
  void DisableTableCommands() override {}
  void ReleasePlayButton() override {}
};

void EnsureCoreApplication() {
  static int argc = 1;
  static char name[] = "platform_device_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// What reaches the sink, straight from its monitor, recorded into a file of the folder.
class SinkMonitor {
 public:
  explicit SinkMonitor(const fs::path& folder) : file_(folder / "heard.raw") {
    const int out = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) return;
    test::ChildStreams streams;
    streams.out = out;
    parec_ = std::make_unique<test::ChildProcess>(
        "parec",
        std::vector<std::string>{"--device=skyecholog_sink.monitor", "--raw", "--format=u8",
                                 "--rate=" + std::to_string(kRate), "--channels=1",
                                 "--latency-msec=10"},
        folder, streams);
    ::close(out);
    if (!parec_->Started()) return;
    // The recorder delivers before the first sound comes.
    std::error_code ec;
    while (fs::file_size(file_, ec) < kRate / 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  bool Started() const { return parec_ && parec_->Started(); }
  const fs::path& File() const { return file_; }
  // Stops recording and gives what was heard.
  std::string Stop() {
    parec_->Signal(SIGTERM);
    parec_->Wait();
    std::string heard;
    EXPECT_TRUE(ReadWholeFile(file_, heard));
    return heard;
  }

 private:
  fs::path file_;
  std::unique_ptr<test::ChildProcess> parec_;
};

// The play button pressed over host's rows: the sequence runs until it ends by itself, within a
// deadline for a loaded machine. False when it did not end.
bool PlayThrough(RowsHost& host, QtEventPlayer& player) {
  SequentialPlayback* playback = nullptr;
  QtPlayTimer timer([&] { playback->TimerTick(); });
  SequentialPlayback sequence(host, timer, player);
  playback = &sequence;
  sequence.PlayButtonClicked(true);
  QElapsedTimer clock;
  clock.start();
  while (sequence.Playing() && clock.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return !sequence.Playing();
}

TEST(EventPlayerDevice, ThreeEventsArriveInOrderWithThePausesBetweenThem) {
  EnsureCoreApplication();
  const test::TempFolder temp("sky_player");
  const std::vector<double> lengths = {0.30, 0.60, 0.15};
  RowsHost host;
  for (size_t i = 0; i < lengths.size(); ++i) {
    host.rows.push_back(temp / ("e" + std::to_string(i) + ".wav"));
    WriteEventFile(host.rows.back(), lengths[i]);
  }
  SinkMonitor monitor(temp.path());
  ASSERT_TRUE(monitor.Started());
  QtEventPlayer player;
  // The sequence itself takes about 7 s.
  ASSERT_TRUE(PlayThrough(host, player));
  // What the server still holds reaches the monitor.
  test::WaitForSounds(monitor.File(), lengths.size(), kRate);
  const std::string heard = monitor.Stop();

  const auto runs = test::FindRuns(std::vector<uint8_t>(heard.begin(), heard.end()), kRate);
  std::string where;
  for (const auto& [first, last] : runs) {
    where += " " + std::to_string(first) + ".." + std::to_string(last);
  }
  ASSERT_EQ(runs.size(), lengths.size()) << "sounds at samples" << where << " of " << heard.size();
  for (size_t i = 0; i < runs.size(); ++i) {
    const double heard = static_cast<double>(runs[i].second - runs[i].first + 1) / kRate;
    EXPECT_NEAR(heard, lengths[i], 0.02) << "sound " << i;
    if (i == 0) continue;
    const double gapMs = 1000.0 * static_cast<double>(runs[i].first - runs[i - 1].second) / kRate;
    std::printf("gap before sound %zu: %.1f ms\n", i, gapMs);
    // The pause of the sequence, not a precise timing: that is measured, not asserted.
    EXPECT_GT(gapMs, 1800) << "sound " << i;
    EXPECT_LT(gapMs, 2300) << "sound " << i;
  }
}

// Files whose headers claim 1 or 10 samples a second are refused, not handed to the sink (which
// divided by zero over them); the sequence goes on to the next event.
TEST(EventPlayerDevice, FilesAtRatesNoSinkTakesAreSkippedAndTheSequenceGoesOn) {
  EnsureCoreApplication();
  const test::TempFolder temp("sky_player_rates");
  RowsHost host;
  const std::vector<std::pair<double, int32_t>> files = {
      {0.30, kRate}, {0.30, 1}, {0.30, 10}, {0.20, kRate}};
  for (size_t i = 0; i < files.size(); ++i) {
    host.rows.push_back(temp / ("e" + std::to_string(i) + ".wav"));
    WriteEventFile(host.rows.back(), files[i].first, files[i].second);
  }
  SinkMonitor monitor(temp.path());
  ASSERT_TRUE(monitor.Started());
  QtEventPlayer player;
  ASSERT_TRUE(PlayThrough(host, player));
  EXPECT_EQ(host.current, 4);
  // What the server still holds of the last sound reaches the monitor first (a new sound would
  // cut it off); then a refused file is refused for a single play too, without a sound.
  test::WaitForSounds(monitor.File(), 2, kRate);
  player.PlayOnce(host.rows[1]);
  player.PlayOnce(host.rows[2]);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const std::string heard = monitor.Stop();
  const auto runs = test::FindRuns(std::vector<uint8_t>(heard.begin(), heard.end()), kRate);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(static_cast<double>(runs[0].second - runs[0].first + 1) / kRate, 0.30, 0.02);
  EXPECT_NEAR(static_cast<double>(runs[1].second - runs[1].first + 1) / kRate, 0.20, 0.02);
}

}  // namespace
}  // namespace sky
