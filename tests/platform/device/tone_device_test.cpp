// The tone detector through a sound card: a recording with echoes is played into the test
// server's sink while skyecholog-cli records its input; the events are those the same
// recording gives as a file and on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/echo_audio.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

struct Event {
  std::string name;
  double duration = 0;
  double dopplerHz = 0;
  std::string kind;
};

// The counted events of a table's echoes file, in their order.
std::vector<Event> Events(const fs::path& echoes) {
  std::vector<Event> events;
  const std::string text = test::ReadFileBytes(echoes);
  size_t from = text.find('\n') + 1;  // after the header
  for (size_t end; from > 0 && (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    std::vector<std::string> f;
    const std::string line = text.substr(from, end - from);
    for (size_t at = 0, comma; at <= line.size(); at = comma + 1) {
      comma = std::min(line.find(',', at), line.size());
      f.push_back(line.substr(at, comma - at));
    }
    if (f.size() == 7 && !f[0].empty() && f[6] == "1") {
      events.push_back({f[0], std::stod(f[2]), std::stod(f[4]), f[5]});
    }
  }
  return events;
}

// Where an event's audio file (the second before the echo, the echo and a little after it)
// begins in the recording, in seconds; negative when its samples are not the recording's.
double PlaceInRecording(const std::string& recording, const fs::path& wav) {
  const std::string body = test::ReadFileBytes(wav).substr(44);
  const size_t at = body.empty() ? std::string::npos : recording.find(body);
  return at == std::string::npos ? -1 : static_cast<double>(at) / kRate;
}

TEST(ToneDevice, TheSoundCardGivesTheEventsOfTheFileAndOfStandardInput) {
  const test::TempFolder temp("sky_tone_device");
  test::EchoAudio audio(10, 4, kRate);
  audio.Noise().Echo(2.5, 4, 0.1, 8).Echo(5.0, 3, 0.25, -12).Echo(7.8, 6, 0.06, 17);
  const std::vector<uint8_t> samples = audio.Bytes();
  const std::string recording(samples.begin(), samples.end());
  test::WriteWav8(temp / "echoes.wav", kRate, samples);
  test::WriteFileBytes(temp / "echoes.raw", recording);

  const std::vector<std::string> tone = {"--detector", "tone",       "--tone",
                                         "1000",       "--settings", "none.ini"};
  auto args = [&tone](std::vector<std::string> first) {
    first.insert(first.end(), tone.begin(), tone.end());
    return first;
  };
  const auto file = test::RunProcess(SKYECHOLOG_CLI,
                                     args({"record", "--input", "echoes.wav", "--table", "file.evt",
                                           "--start-time", "2026-03-04T05:06:00Z"}),
                                     temp.path());
  ASSERT_EQ(file.status, 0) << file.err;
  const auto piped = test::RunProcess(SKYECHOLOG_CLI,
                                      args({"record", "--input", "-", "--rate", "44100", "--table",
                                            "piped.evt", "--start-time", "2026-03-04T05:06:00Z"}),
                                      temp.path(), temp / "echoes.raw");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, file.out);
  EXPECT_EQ(test::ReadFileBytes(temp / "piped.echoes.csv"),
            test::ReadFileBytes(temp / "file.echoes.csv"));
  const std::vector<Event> expected = Events(temp / "file.echoes.csv");
  ASSERT_EQ(expected.size(), 3u) << file.out;

  // The recorder listens first, to the silence of a sink nothing plays into; the echoes are
  // played a second and a half later.
  const fs::path err = temp / "device.err";
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(errFd, 0);
  test::ChildProcess recorder(SKYECHOLOG_CLI,
                              args({"record", "--input", "device:skyecholog_input", "--table",
                                    "device.evt", "--duration", "16", "--rate", "44100"}),
                              temp.path(), {test::kNullStream, test::kNullStream, errFd, {}});
  ::close(errFd);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // A deep playback buffer: on a loaded machine a shallow one runs dry and chops the echoes.
  const auto played = test::RunProcess(
      "paplay", {"--device=skyecholog_sink", "--latency-msec=2000", (temp / "echoes.wav").string()},
      temp.path());
  ASSERT_EQ(played.status, 0) << played.err;
  ASSERT_EQ(recorder.Wait(), 0);
  // Audio the recorder could not take in time is gone from what it heard.
  const std::string said = test::ReadFileBytes(err);
  if (said.find("were lost") != std::string::npos) GTEST_SKIP() << said;
  const std::vector<Event> got = Events(temp / "device.echoes.csv");
  ASSERT_EQ(got.size(), expected.size()) << test::ReadFileBytes(temp / "device.echoes.csv");
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("echo " + std::to_string(i));
    // The device's event file holds the recording's own samples, from about where the file's
    // does: the card's stream starts elsewhere, so the spectra fall elsewhere on the samples
    // and each end of an echo may move by one step between spectra (23 ms).
    const double place = PlaceInRecording(recording, temp / "device" / (got[i].name + ".wav"));
    ASSERT_GE(place, 0) << "not the recording's samples";
    EXPECT_NEAR(place, PlaceInRecording(recording, temp / "file" / (expected[i].name + ".wav")),
                0.03);
    EXPECT_NEAR(got[i].duration, expected[i].duration, 0.06);
    // The peak is read between bins 5.4 Hz apart of spectra 11 Hz fine: spectra elsewhere on
    // the samples read it up to 2 Hz apart.
    EXPECT_NEAR(got[i].dopplerHz, expected[i].dopplerHz, 2.5);
    // Underdense or overdense by the length; the same unless the length is about a second.
    if (std::abs(expected[i].duration - 1) > 0.06) {
      EXPECT_EQ(got[i].kind, expected[i].kind);
    }
  }
}

}  // namespace
}  // namespace sky
