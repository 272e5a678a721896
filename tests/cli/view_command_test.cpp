// The view command end to end: a picture for a file it can show, and for one it cannot a
// message and an untouched picture file.
#include <gtest/gtest.h>

#include "cli/cli_run.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCli;

TEST(ViewCommand, DrawsAnEventFileAsPng) {
  test::TempFolder dir("sky_view_ok");
  std::vector<uint8_t> samples(11025, 128);
  for (size_t i = 0; i < samples.size(); i += 2) samples[i] = 200;
  test::WriteWav8(dir.path() / "e.wav", 11025, samples);
  const auto r = RunCli(dir.path(), "view e.wav --mode oscillogram --width 50 --png e.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Файл: e.wav\nВремя: 1.00 c.\nФормат звука: PCM, 11025Гц, 8 бит, моно\n");
  const std::string png = ReadFileBytes(dir.path() / "e.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height of the IHDR chunk, big-endian.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x32\0\0\0\x9d", 8));
}

TEST(ViewCommand, AFileThatCannotBeShownLeavesThePictureAlone) {
  test::TempFolder dir("sky_view_bad");
  const std::string old = "the picture of an earlier run";
  {
    std::ofstream(dir.path() / "old.png", std::ios::binary) << old;
    std::ofstream(dir.path() / "junk.wav", std::ios::binary) << "RIFF????WAVEjunk";
  }
  fs::create_directory(dir.path() / "folder.wav");
  struct Case {
    const char* file;
    int status;
  };
  const Case cases[] = {{"junk.wav", 1}, {"missing.wav", 2}, {"folder.wav", 2}};
  for (const auto& c : cases) {
    const auto r =
        RunCli(dir.path(), std::string("view ") + c.file + " --mode spectrogram --png old.png");
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << c.file << ": " << r.err;
    EXPECT_EQ(ReadFileBytes(dir.path() / "old.png"), old) << c.file;
  }
}

}  // namespace
}  // namespace sky
