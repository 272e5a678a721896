// The view command end to end: labels on standard output and a PNG of the asked size.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "viewer/wav_fixture.h"

namespace sky {
namespace {

using test::ScratchDir;

// Standard error is dropped in RunCli, so the tests see only the exit code and what the program
// printed on standard output.
struct CliRun {
  int status;
  std::string out;
};

// The command goes through the shell, which splits args at spaces, so one string can carry several
// options, but a path in it must hold no spaces or shell characters.
CliRun RunCli(const std::string& args) {
  const std::string cmd = std::string(SKYECHOLOG_CLI) + " view " + args + " 2>/dev/null";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 256> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  // pclose waits for the program to end and gives its wait status, from which WEXITSTATUS takes
  // the exit code; the loop above has by then read the output to its end.
  const int status = ::pclose(pipe);
  return {WEXITSTATUS(status), out};
}

// Width and height from the PNG's header chunk.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), 24);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h) + 1, 3), "PNG");
  // The numbers are big-endian. Width and height start at bytes 16 and 20, after the 8-byte
  // signature and the chunk's length and type.
  auto be = [&](int o) { return (h[o] << 24u) | (h[o + 1] << 16u) | (h[o + 2] << 8u) | h[o + 3]; };
  return {be(16), be(20)};
}

TEST(CliViewTest, WritesThePictureAndPrintsTheLabels) {
  ScratchDir dir("cli");
  const auto wav = dir.path() / "1_2_2025_3-4_1.wav";
  test::WriteFile(wav, test::WavBytes(test::Tone(22050, 1000, 22050, 90), {.rate = 22050}));
  for (const std::string mode : {"oscillogram --fill", "spectrogram --contrast 20 --width 613"}) {
    SCOPED_TRACE(mode);
    const auto png = dir.path() / "out.png";
    // Both modes write to the same path, so a picture left by the first would hide a second run
    // that wrote none.
    std::filesystem::remove(png);
    const CliRun r = RunCli(wav.string() + " --mode " + mode + " --png " + png.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Файл: 1_2_2025_3-4_1.wav\nВремя: 1.00 c.\n"
              "Формат звука: PCM, 22050Гц, 8 бит, моно\n");
    const auto size = PngSize(png);
    EXPECT_EQ(size.first, mode.find("613") != std::string::npos ? 613u : 399u);
    EXPECT_EQ(size.second, 157u);
  }
}

TEST(CliViewTest, RefusesBadArgumentsAndReportsRejectedFiles) {
  ScratchDir dir("cli_bad");
  const auto wav = dir.path() / "a.wav";
  test::WriteFile(wav, test::WavBytes(std::vector<uint8_t>(100, 128), {.channels = 2}));
  const auto png = (dir.path() / "o.png").string();
  EXPECT_EQ(RunCli(wav.string() + " --mode oscillogram --png " + png).out,
            "Файл:a.wav - неподдерживаемый формат\nВремя:\nФормат:\n");
  const std::string with_png = " --png " + png;
  // Each entry breaks one thing: an unknown mode, a width one above the 613 accepted in the test
  // above, a contrast of zero, no --png.
  for (const std::string& bad :
       {"--mode spectrum" + with_png, "--mode oscillogram --width 614" + with_png,
        "--mode oscillogram --contrast 0" + with_png, std::string("--mode oscillogram")}) {
    EXPECT_EQ(RunCli(wav.string() + " " + bad).status, 2) << bad;
  }
  EXPECT_EQ(RunCli((dir.path() / "none.wav").string() + " --mode oscillogram --png " + png).status,
            2);
}

}  // namespace
}  // namespace sky
