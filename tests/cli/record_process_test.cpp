// The recorder as a process among others: its standard output read by nobody any more
// (`record ... | head -1`), or a stop signal from outside. Either way the table is written.
#include <gtest/gtest.h>

#include <csignal>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;

// skyecholog-cli ARGS in dir, its standard error to /dev/null.
test::ChildProcess StartCli(const fs::path& dir, const std::vector<std::string>& args, int in,
                            int out) {
  return test::ChildProcess(SKYECHOLOG_CLI, args, dir, {in, out, test::kNullStream, {}});
}

// Quiet seconds with a loud burst in each of the given seconds.
std::vector<uint8_t> Bursts(int seconds, std::initializer_list<int> loud) {
  std::vector<uint8_t> samples(static_cast<size_t>(seconds) * kRate, 128);
  for (int second : loud) {
    for (int i = 0; i < 2000; ++i) samples[second * kRate + 100 + i] = (i % 2) ? 220 : 36;
  }
  return samples;
}

std::string EventCountOf(const fs::path& table) { return test::ReadFileBytes(table).substr(0, 4); }

const std::vector<std::string> kRecordArgs = {
    "record", "--table",      "obs.evt", "--start-time", "2026-12-14T21:59:00Z", "--auto-level",
    "off",    "--stop-after", "1"};

TEST(RecordProcess, AClosedStandardOutputStillGivesTheTable) {
  test::TempFolder dir("sky_record_closed_out");
  test::WriteWav8(dir.path() / "in.wav", kRate, Bursts(8, {1, 3, 5}));
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  auto args = kRecordArgs;
  args.insert(args.end(), {"--input", "in.wav"});
  test::ChildProcess cli = StartCli(dir.path(), args, test::kNullStream, fds[1]);
  ::close(fds[1]);
  ASSERT_TRUE(cli.Started());
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_EQ(EventCountOf(dir.path() / "obs.evt"), std::string("\x03\0\0\0", 4));
  EXPECT_TRUE(fs::exists(dir.path() / "obs" / "14_12_2026_21-59_2.wav"));
}

TEST(RecordProcess, AStopSignalEndsTheRecordingAndWritesTheTable) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    test::TempFolder dir("sky_record_signal");
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    auto args = kRecordArgs;
    args.insert(args.end(), {"--input", "-", "--rate", "11025"});
    test::ChildProcess cli = StartCli(dir.path(), args, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    ASSERT_TRUE(cli.Started());
    // One event, closed by the quiet second after it; the input then stays open.
    const auto samples = Bursts(3, {1});
    ASSERT_EQ(::write(in[1], samples.data(), samples.size()), ssize_t(samples.size()));
    // Its line on standard output: the recording runs, with the stop signals in place.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    EXPECT_EQ(line.substr(0, 20), "1\t14_12_2026_21-59_0") << signal;
    cli.Signal(signal);
    EXPECT_EQ(cli.Wait(), 0) << signal;
    ::close(in[1]);
    ::close(out[0]);
    EXPECT_EQ(EventCountOf(dir.path() / "obs.evt"), std::string("\x01\0\0\0", 4)) << signal;
  }
}

// A closed standard input is an empty one: a file the program opens itself must not take its
// place and be read as audio.
TEST(RecordProcess, AClosedStandardInputIsAnEmptyOne) {
  test::TempFolder dir("sky_record_closed_in");
  auto args = kRecordArgs;
  args.insert(args.end(), {"--input", "-", "--rate", "11025"});
  test::ChildProcess cli = StartCli(dir.path(), args, test::kClosedStream, test::kNullStream);
  ASSERT_TRUE(cli.Started());
  EXPECT_EQ(cli.Wait(), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "obs.evt"));
}

}  // namespace
}  // namespace sky
