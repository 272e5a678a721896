// Choosing the input of a recording from one argument, and a file recorded through it.
#include "platform/recording_input.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "recording/session_test_support.h"
#include "support/burst_generator.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

using Kind = RecordingInputChoice::Kind;

// Checks how an argument's text becomes a kind and a name, then records a WAV file through
// RecordingInput and a session and compares the consumer's bytes with the generated ones.
TEST(RecordingInputTest, ArgumentNamesTheInput) {
  struct Case {
    const char* text;
    bool ok;
    Kind kind;
    const char* name;
  };
  // Only the first colon ends the prefix, so "device:USB Audio: Mic" keeps its second one in the
  // name. Case matters, and a prefix with nothing after it is refused. The kind and name of
  // refused rows are fillers that are not compared.
  const Case cases[] = {
      {"default", true, Kind::kDevice, "default"},
      {"device:skyecholog_input", true, Kind::kDevice, "skyecholog_input"},
      {"device:USB Audio: Mic", true, Kind::kDevice, "USB Audio: Mic"},
      {"file:/tmp/a b.wav", true, Kind::kFile, "/tmp/a b.wav"},
      {"stdin", true, Kind::kStdin, ""},
      {"device:", false, Kind::kDevice, ""},
      {"file:", false, Kind::kDevice, ""},
      {"Default", false, Kind::kDevice, ""},
      {"/tmp/a.wav", false, Kind::kDevice, ""},
      {"", false, Kind::kDevice, ""},
  };
  for (const auto& c : cases) {
    RecordingInputChoice choice;
    std::string error;
    EXPECT_EQ(ParseRecordingInput(c.text, &choice, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(choice.kind, c.kind) << c.text;
      EXPECT_EQ(choice.name, c.name) << c.text;
    } else {
      EXPECT_NE(error.find("device:NAME"), std::string::npos) << c.text;
    }
  }
}

TEST(RecordingInputTest, FileKeepsItsRecordingRateAndIsRecordedWhole) {
  const test::TempFolder temp("sky_recording_input");
  const auto path = temp / "input.wav";
  constexpr int kRate = 22050;
  // Three whole seconds, 66150 samples: a partly filled last second would come back padded with
  // silence, and the exact comparison below would fail.
  const auto samples = GenerateBursts(kRate, 3 * kRate, {{kRate / 2, kRate, 60, 440}});
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  // The samples are already unsigned 8-bit, the file's own format, so they are written raw and can
  // be compared byte for byte.
  sf_write_raw(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);

  std::promise<void> ended;
  std::string error;
  // The 44100 passed here differs from the file's 22050, so the rate check below shows that the
  // file's own rate wins.
  auto input = RecordingInput::Create(
      {Kind::kFile, path}, 44100, InputPacing::kAsFastAsTaken, [&] { ended.set_value(); }, &error);
  ASSERT_TRUE(input) << error;
  EXPECT_EQ(input->SampleRate(), kRate);
  EXPECT_NE(input->Stream(), nullptr);
  test::KeepingConsumer consumer(kRate);
  test::NotingHost host;
  SharedRecordingState shared;
  LockedSyncCall sync;
  RecordingSession session;
  ASSERT_EQ(session.Start({input->SampleRate(), &input->Input(), &consumer, &host, &sync, &shared}),
            WaveResult::kOk);
  // Stopping before the end is reported could cut the recording short. The promise takes one value
  // only, so the end must be reported once.
  ended.get_future().wait();
  session.Stop();
  EXPECT_EQ(consumer.kept, samples);
  std::filesystem::remove(path);

  // The file has just been removed, so creating the input fails and the message has to name it.
  EXPECT_FALSE(
      RecordingInput::Create({Kind::kFile, path}, 44100, InputPacing::kRealTime, {}, &error));
  EXPECT_NE(error.find(path.filename().string()), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
