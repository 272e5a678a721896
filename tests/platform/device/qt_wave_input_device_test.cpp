// The sound card path for real: generated bursts are played into the test server's sink with
// paplay and recorded from its input through QAudioSource, the wave input and a session.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <thread>

#include "platform/audio_input_devices.h"
#include "platform/qt_wave_input.h"
#include "recording/session_test_support.h"
#include "sound_runs.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class DeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_device_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
  }
  static QCoreApplication* app_;
};
QCoreApplication* DeviceTest::app_ = nullptr;

// A consumer whose buffer count the test thread may read at any time.
class CountingConsumer : public test::KeepingConsumer {
 public:
  using KeepingConsumer::KeepingConsumer;
  bool ProcessBuffer(uint8_t* buffer) override {
    const bool counted = KeepingConsumer::ProcessBuffer(buffer);
    taken.fetch_add(1);
    return counted;
  }
  std::atomic<int> taken{0};
};

struct Burst {
  double start, length;  // seconds
};

// A 44100 Hz 16-bit WAV of silence with 800 Hz bursts at 60 % of full scale.
void WriteBurstFile(const fs::path& path, const std::vector<Burst>& bursts, double seconds) {
  constexpr int kRate = 44100;
  std::vector<float> samples(static_cast<size_t>(seconds * kRate), 0.0f);
  for (const auto& b : bursts) {
    const auto from = static_cast<size_t>(b.start * kRate);
    const auto to = static_cast<size_t>((b.start + b.length) * kRate);
    for (size_t i = from; i < to; ++i) {
      samples[i] = 0.6f * static_cast<float>(std::sin(2 * std::numbers::pi * 800 * i / kRate));
    }
  }
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

TEST_F(DeviceTest, PlayedBurstsComeBackWithTheirLengthsAndSpacing) {
  const std::vector<Burst> bursts = {{1.0, 0.30}, {2.5, 0.50}, {3.7, 0.20}};
  const test::TempFolder temp("sky_device");
  const fs::path wav = temp / "bursts.wav";
  WriteBurstFile(wav, bursts, 4.5);
  // The input by its id, by its description and as the default.
  for (const std::string name : {"skyecholog_input", "SkyechologInput", "default"}) {
    for (int rate : {11025, 44100}) {
      QtWaveInput input(name);
      CountingConsumer consumer(rate);
      test::NotingHost host;
      SharedRecordingState shared;
      LockedSyncCall sync;
      RecordingSession session;
      const RecordingSessionSetup setup{rate, &input, &consumer, &host, &sync, &shared};
      ASSERT_EQ(session.Start(setup), WaveResult::kOk) << input.LastError();
      const auto played =
          test::RunProcess("paplay", {"--device=skyecholog_sink", wav.string()}, temp.path());
      ASSERT_EQ(played.status, 0) << played.err;
      // Two more buffers after the playback has ended hold all of it.
      const int wanted = consumer.taken.load() + 2;
      while (consumer.taken.load() < wanted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      session.Stop();

      const auto runs = test::FindRuns(consumer.kept, rate);
      ASSERT_EQ(runs.size(), bursts.size()) << name << " " << rate;
      const double tolerance = 0.015 * rate;  // 15 ms
      for (size_t i = 0; i < runs.size(); ++i) {
        const double length = static_cast<double>(runs[i].second - runs[i].first + 1);
        EXPECT_NEAR(length, bursts[i].length * rate, tolerance) << name << " burst " << i;
        if (i > 0) {
          const double spacing = static_cast<double>(runs[i].first - runs[0].first);
          EXPECT_NEAR(spacing, (bursts[i].start - bursts[0].start) * rate, tolerance)
              << name << " burst " << i;
        }
      }
      // Whether the machine kept up with the card in real time depends on its load, and is
      // measured by the capture benchmark; what the code must do is tell of every byte it lost.
      EXPECT_NEAR(host.lastTotal * rate, static_cast<double>(session.LostBytes()), 0.5)
          << name << " " << rate;
      if (session.LostBytes() > 0) {
        std::cout << name << " " << rate << ": " << session.LostBytes() << " bytes lost, "
                  << host.lostReports.size() << " reports\n";
      }
      EXPECT_GT(host.polls, 0);  // the dial followed the input
    }
  }
}

TEST_F(DeviceTest, AnUnknownInputIsRefusedWithItsName) {
  QtWaveInput input("no such input");
  WaveInputEvent event;
  EXPECT_EQ(input.Open(WaveFormat{11025}, &event), WaveResult::kNoDevice);
  EXPECT_NE(input.LastError().find("no such input"), std::string::npos);
  EXPECT_FALSE(FindAudioInput("no such input").has_value());
  const auto found = FindAudioInput("default");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, "skyecholog_input");
}

TEST_F(DeviceTest, DevicesCommandListsTheInputWithTheDefaultMarked) {
  const auto listed = test::RunCli(fs::current_path(), "devices");
  EXPECT_EQ(listed.status, 0) << listed.err;
  const std::string& text = listed.out;
  EXPECT_NE(text.find("* skyecholog_input\tSkyechologInput\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("monitor"), std::string::npos) << text;
}

}  // namespace
}  // namespace sky
