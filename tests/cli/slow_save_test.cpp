// Saves on a slow disk while recording: the auto-save of a large table, and the writing of the
// large table of the month a station has just left, each slowed to 2 MiB/s (about 4 s for
// 200 000 rows), cost the recorder no audio and no event. The input is a file the program paces
// itself (--realtime), as a sound card would give it: the recorder only has to take a second of
// audio each second, with a second's buffer to spare, so any loss is the program's doing (a
// recorder kept waiting on the save), never the machine's.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/prometheus_text.h"
#include "support/recorded_files.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 11025;
constexpr int kSeconds = 62;
constexpr int kLargeTableRows = 200000;

struct SlowSaveCase {
  const char* what;
  const char* startTime;
  std::vector<std::string> where;  // the options that choose the table
  const char* largeTable;          // relative to the working folder; saved while recording
};

void PrintTo(const SlowSaveCase& c, std::ostream* out) { *out << c.what; }

class SlowSave : public ::testing::TestWithParam<SlowSaveCase> {};

// A recorder's run: its exit status, standard error, and when each event line came.
struct TimedRun {
  int status = -1;
  std::string err;
  std::vector<Clock::time_point> events;
};

TimedRun RunTimed(const fs::path& dir, std::vector<std::string> args,
                  const std::vector<std::string>& environment) {
  TimedRun run;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
  test::ChildProcess child(SKYECHOLOG_CLI, std::move(args), dir,
                           {test::kNullStream, out[1], err[1], {}}, environment);
  ::close(out[1]);
  ::close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      if (i == 1) {
        run.err.append(buffer, static_cast<size_t>(n));
        continue;
      }
      const auto now = Clock::now();
      for (ssize_t k = 0; k < n; ++k) {
        if (buffer[k] == '\n') run.events.push_back(now);
      }
    }
  }
  run.status = child.Wait();
  return run;
}

TEST_P(SlowSave, NoAudioIsLostWhileALargeTableIsWrittenToASlowDisk) {
  const SlowSaveCase c = GetParam();
  test::TempFolder dir("sky_slow_save");
  // An echo every 2 s, the last one closed well before the input's end.
  std::vector<GeneratedBurst> bursts;
  for (int at = 1; at < kSeconds - 4; at += 2) {
    bursts.push_back({static_cast<uint64_t>(at) * kRate, kRate * 3 / 10, 60, 1000});
  }
  test::WriteWav8(dir / "in.wav", kRate, GenerateBursts(kRate, kSeconds * kRate, bursts));
  std::vector<std::string> names;
  for (int i = 1; i <= kLargeTableRows; ++i) {
    names.push_back("4_3_2004_" + std::to_string(i % 24) + "-0_" + std::to_string(i));
  }
  const fs::path large = dir / c.largeTable;
  fs::create_directories(fs::path(large).replace_extension());
  test::WriteFileBytes(large, test::TableFileBytes(test::RowsNamed(names)));
  // The auto-save is due at the first tick of the 50-second timer (period 60).
  test::WriteFileBytes(dir / "Skyecholog.ini",
                       "[Other_Options]\r\nAutoSave=On\r\nAutoSavePeriod=60\r\n");

  std::vector<std::string> args = {
      "record",       "--input", "in.wav",          "--realtime", "--start-time", c.startTime,
      "--auto-level", "off",     "--trigger-level", "20",         "--stop-after", "1",
      "--filter",     "none",    "--pulse-filter",  "off",        "--metrics",    "m.prom"};
  args.insert(args.end(), c.where.begin(), c.where.end());
  std::string preload = SKYECHOLOG_SLOW_WRITE_PRELOAD;
  if (const char* other = std::getenv("LD_PRELOAD")) preload += std::string(":") + other;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const fs::path report = dir / "slowed.txt";
  const TimedRun run =
      RunTimed(dir.path(), args,
               {"LD_PRELOAD=" + preload,
                // Only the large table's saves go to the slow disk (their temporary files).
                "SKY_SLOW_WRITE_NAME=" + large.filename().string() + ".skyecholog-save-",
                "SKY_SLOW_WRITE_KIB_PER_S=2048", "SKY_SLOW_WRITE_REPORT=" + report.string(),
                // The sanitizers' runtime then is not the first library; it works all the same.
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
  ASSERT_EQ(run.status, 0) << run.err;

  // The large table was saved while the recording went on: its first slowed write began before
  // the last event was listed.
  unsigned long long slowedBytes = 0;
  long long firstSlowNs = 0, lastSlowNs = 0;
  std::istringstream(test::ReadFileBytes(report)) >> slowedBytes >> firstSlowNs >> lastSlowNs;
  const std::string largeBytes = test::ReadFileBytes(large);
  EXPECT_GE(slowedBytes, largeBytes.size()) << "the large table was not written slowly";
  ASSERT_FALSE(run.events.empty());
  const long long lastEventNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(run.events.back().time_since_epoch())
          .count();
  EXPECT_LT(firstSlowNs, lastEventNs) << "the save did not overlap the recording";

  // Every echo is an event, and not a byte of audio was dropped.
  EXPECT_EQ(run.events.size(), bursts.size()) << run.err;
  EXPECT_EQ(run.err.find("lost"), std::string::npos) << run.err;
  const test::PromText metrics = test::ReadPromText(test::ReadFileBytes(dir / "m.prom"));
  ASSERT_TRUE(metrics.ok()) << metrics.error;
  const auto& lost = metrics.families.at("skyecholog_audio_lost_seconds_total").samples;
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].value * kRate, 0.0) << "bytes of audio lost";
  // The saved table holds the large table's rows.
  EXPECT_GE(test::TableNames(large).size(), static_cast<size_t>(kLargeTableRows));
  RecordProperty("slowed_bytes", std::to_string(slowedBytes));
  RecordProperty("slowed_ms", std::to_string((lastSlowNs - firstSlowNs) / 1000000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlowSave,
    ::testing::Values(
        SlowSaveCase{
            "the auto-save of a table", "2026-12-14T21:59:00Z", {"--table", "big.evt"}, "big.evt"},
        // The month ends 40 s in; the month left is written at the next wake of the main thread
        // (the timer's tick at 50 s), its events coming meanwhile in the new month.
        SlowSaveCase{"the month a station left",
                     "2026-11-30T23:59:20Z",
                     {"--station-dir", "st"},
                     "st/2026-11.evt"}),
    [](const ::testing::TestParamInfo<SlowSaveCase>& info) {
      return std::string(info.index == 0 ? "TableAutoSave" : "StationMonthLeft");
    });

}  // namespace
}  // namespace sky
