// The view command end to end: the labels on standard output and a PNG of the asked size for a
// file it can show; for one it cannot, or for bad arguments, a message and no picture.
#include <gtest/gtest.h>

#include <fstream>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCli;

// One second of a square wave at the given rate.
std::vector<uint8_t> OneSecond(int rate) {
  // 128 is silence in unsigned 8-bit PCM. Every second sample is raised to 200, and as many
  // samples as the rate make exactly one second, which the label test expects as 1.00.
  std::vector<uint8_t> samples(static_cast<size_t>(rate), 128);
  for (size_t i = 0; i < samples.size(); i += 2) samples[i] = 200;
  return samples;
}

// Width and height of the PNG's header chunk, big-endian.
std::string PngSize(uint32_t width, uint32_t height) {
  std::string bytes;
  for (const uint32_t v : {width, height}) {
    // The highest byte goes first: 399 is 0x18F and becomes 00 00 01 8F.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
  }
  return bytes;
}

TEST(ViewCommand, DrawsAnEventFileAsPngOfTheAskedWidth) {
  test::TempFolder dir("sky_view_ok");
  struct Case {
    int rate;
    const char* options;
    uint32_t width;
  };
  // The second case gives no --width and expects 399, the width used without the option; 613 is
  // the largest width accepted.
  const Case cases[] = {{11025, "--mode oscillogram --width 50", 50},
                        {22050, "--mode oscillogram --fill", 399},
                        {22050, "--mode spectrogram --contrast 20 --width 613", 613}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    test::WriteWav8(dir / "1_2_2025_3-4_1.wav", c.rate, OneSecond(c.rate));
    // Without this, the picture of the case before could pass for this one's.
    fs::remove(dir / "e.png");
    const auto r =
        RunCli(dir.path(), std::string("view 1_2_2025_3-4_1.wav ") + c.options + " --png e.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Файл: 1_2_2025_3-4_1.wav\nВремя: 1.00 c.\nФормат звука: PCM, " +
                         std::to_string(c.rate) + "Гц, 8 бит, моно\n");
    const std::string png = ReadFileBytes(dir / "e.png");
    // A PNG starts with an 8-byte signature, then the header chunk's length and type at 4 bytes
    // each, so width and height fill bytes 16 to 23. The name PNG follows one leading byte in the
    // signature.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(16, 8), PngSize(c.width, 157));
  }
}

TEST(ViewCommand, AFileThatCannotBeShownLeavesThePictureAlone) {
  test::TempFolder dir("sky_view_bad");
  const std::string old = "the picture of an earlier run";
  {
    // Each stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the program runs.
    std::ofstream(dir / "old.png", std::ios::binary) << old;
    std::ofstream(dir / "junk.wav", std::ios::binary) << "RIFF????WAVEjunk";
  }
  test::WriteWav8(dir / "stereo.wav", 11025, std::vector<uint8_t>(100, 128), 2);
  fs::create_directory(dir / "folder.wav");
  struct Case {
    const char* file;
    int status;
    const char* labels;  // standard output, when the file was read but is refused
  };
  // Status 1 is for a file that was read but cannot be shown, status 2 for one that cannot be read
  // at all, such as a folder with a .wav name. Where labels is null, standard output is not
  // checked.
  const Case cases[] = {
      {"junk.wav", 1, nullptr},
      {"stereo.wav", 1, "Файл:stereo.wav - неподдерживаемый формат\nВремя:\nФормат:\n"},
      {"missing.wav", 2, nullptr},
      {"folder.wav", 2, nullptr}};
  for (const auto& c : cases) {
    const auto r =
        RunCli(dir.path(), std::string("view ") + c.file + " --mode spectrogram --png old.png");
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << c.file << ": " << r.err;
    if (c.labels) {
      EXPECT_EQ(r.out, c.labels);
    }
    // Every case names old.png as its output, so a picture file opened or emptied before the WAV
    // was checked would show here.
    EXPECT_EQ(ReadFileBytes(dir / "old.png"), old) << c.file;
  }
}

TEST(ViewCommand, BadArgumentsAreRefusedWithoutAPicture) {
  test::TempFolder dir("sky_view_args");
  // A valid recording, so that only the arguments can be the cause of a refusal.
  test::WriteWav8(dir / "e.wav", 11025, OneSecond(11025));
  struct Case {
    std::string arguments;
    const char* message;  // what standard error names
  };
  // Widths 0 and 614 and contrasts 0 and 100 lie just outside their ranges. Contrast is tried once
  // in each mode.
  const Case cases[] = {
      {"e.wav --mode spectrum --png e.png", "--mode must be oscillogram or spectrogram"},
      {"e.wav --mode oscillogram --width 614 --png e.png", "--width must be 1 to 613"},
      {"e.wav --mode oscillogram --width 0 --png e.png", "--width must be 1 to 613"},
      {"e.wav --mode oscillogram --contrast 0 --png e.png", "--contrast must be 1 to 99"},
      {"e.wav --mode spectrogram --contrast 100 --png e.png", "--contrast must be 1 to 99"},
      {"e.wav --mode oscillogram", "--png is required"},
      {"e.wav --png e.png", "--mode is required"},
      {"--mode oscillogram --png e.png", "no WAV file given"}};
  for (const auto& c : cases) {
    const auto r = RunCli(dir.path(), "view " + c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir / "e.png")) << c.arguments;
  }
}

}  // namespace
}  // namespace sky
