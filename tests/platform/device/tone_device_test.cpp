// The tone detector through a sound card: a recording with echoes is played into the test
// server's sink while skyecholog-cli records its input; the events are those the same
// recording gives as a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

// The duration cells of the printed rows.
std::vector<double> Durations(const std::string& out) {
  std::vector<double> durations;
  size_t from = 0;
  for (size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = out.substr(from, end - from);
    const size_t second = line.find('\t', line.find('\t') + 1);
    durations.push_back(std::stod(line.substr(second + 1)));
  }
  return durations;
}

TEST(ToneDevice, TheSoundCardGivesTheEventsOfTheFile) {
  // Some runs hear more or longer echoes through the test server than the file gives, with
  // nothing else playing and no audio lost; until that is understood this test runs on request.
  if (!std::getenv("SKYECHOLOG_TONE_DEVICE_TEST")) {
    GTEST_SKIP() << "set SKYECHOLOG_TONE_DEVICE_TEST=1 to run it: through the test server it "
                    "sometimes hears extra or longer echoes, for a reason not yet found";
  }
  const test::TempFolder temp("sky_tone_device");
  test::EchoAudio audio(10, 4, kRate);
  audio.Noise().Echo(2.5, 4, 0.1, 8).Echo(5.0, 3, 0.25, -12).Echo(7.8, 6, 0.06, 17);
  test::WriteWav8(temp / "echoes.wav", kRate, audio.Bytes());

  const auto file =
      test::RunProcess(SKYECHOLOG_CLI,
                       {"record", "--input", "echoes.wav", "--table", "file.evt", "--detector",
                        "tone", "--tone", "1000", "--settings", "none.ini"},
                       temp.path());
  ASSERT_EQ(file.status, 0) << file.err;
  const std::vector<double> expected = Durations(file.out);
  ASSERT_EQ(expected.size(), 3u) << file.out;

  // The recorder listens first; the echoes are played a second and a half later.
  const fs::path out = temp / "device.out";
  const fs::path err = temp / "device.err";
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(outFd, 0);
  ASSERT_GE(errFd, 0);
  test::ChildProcess recorder(
      SKYECHOLOG_CLI,
      {"record", "--input", "device:skyecholog_input", "--table", "device.evt", "--duration", "16",
       "--detector", "tone", "--tone", "1000", "--settings", "none.ini", "--rate", "44100"},
      temp.path(), {test::kNullStream, outFd, test::kNullStream, {}});
  ::close(outFd);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // A deep playback buffer: on a loaded machine a shallow one runs dry and chops the echoes.
  const auto played = test::RunProcess(
      "paplay", {"--device=skyecholog_sink", "--latency-msec=2000", (temp / "echoes.wav").string()},
      temp.path());
  ASSERT_EQ(played.status, 0) << played.err;
  ASSERT_EQ(recorder.Wait(), 0);
  const std::string printed = test::ReadFileBytes(out);
  // Audio the recorder could not take in time is gone from what it heard.
  const std::string said = test::ReadFileBytes(err);
  if (said.find("were lost") != std::string::npos) GTEST_SKIP() << said;
  const std::vector<double> got = Durations(printed);
  ASSERT_EQ(got.size(), expected.size()) << printed;
  for (size_t i = 0; i < got.size(); ++i) {
    // The same samples from another start: the spectra fall elsewhere on them, so each end of
    // an echo may move by one step between spectra (23 ms).
    EXPECT_NEAR(got[i], expected[i], 0.06) << "echo " << i;
  }
}

}  // namespace
}  // namespace sky
