// The recorder killed with SIGKILL at random moments, during long events (whose audio is on disk
// in an unfinished file) and during the save of a large table: the table is always the old or
// the new one, never a mixture, and the next recording leaves no unfinished file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/leftover_files.h"
#include "common/safe_file.h"
#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kTrials = 30;
const std::vector<std::string> kRecord = {"record",
                                          "--input",
                                          "long.wav",
                                          "--table",
                                          "t.evt",
                                          "--start-time",
                                          "2026-12-14T21:59:00Z",
                                          "--auto-level",
                                          "off",
                                          "--trigger-level",
                                          "20",
                                          "--stop-after",
                                          "1",
                                          "--filter",
                                          "none",
                                          "--pulse-filter",
                                          "off"};

std::string Cell(const std::string& text) { return static_cast<char>(text.size()) + text; }

// A table of many events, so that its save takes long enough to be hit by a kill.
std::string LargeTable(int events) {
  std::string image;
  for (int i = 0; i < 4; ++i) image.push_back(static_cast<char>((events >> (8 * i)) & 0xFF));
  for (int n = 1; n <= events; ++n) {
    image += Cell(std::to_string(n)) + Cell("1_1_2026_0-0_" + std::to_string(n)) + Cell(" 0.50");
  }
  return image;
}

// Names in the folders that an unfinished save or event file would have.
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& folder : {dir, dir / "t"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (IsSaveTemporaryOf(name, "t.evt") || IsEventPartName(name)) found.push_back(name);
    }
  }
  return found;
}

TEST(CrashSafety, AKilledRecorderLeavesTheOldOrTheNewTableAndNoLeftoverAfterTheNextRun) {
  test::TempFolder dir("sky_crash_safety");
  // 100 s of one event (past the 4 MB kept in memory, so it goes to an unfinished file), then
  // two short ones.
  test::WriteWav8(dir / "long.wav", kRate,
                  GenerateBursts(kRate, 110 * kRate,
                                 {{kRate, 100 * kRate, 60, 1000},
                                  {103 * kRate, 2000, 60, 1000},
                                  {106 * kRate, 2000, 60, 1000}}));
  test::WriteWav8(dir / "quiet.wav", kRate, std::vector<uint8_t>(2 * kRate, 128));
  const std::string oldTable = LargeTable(50000);

  // One run to its end gives the new table and how long a run takes.
  ASSERT_TRUE(WriteFileReplacing(dir / "t.evt", oldTable));
  const auto start = Clock::now();
  const auto whole = test::RunProcess(SKYECHOLOG_CLI, kRecord, dir.path());
  const auto runTime = Clock::now() - start;
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string newTable = test::ReadFileBytes(dir / "t.evt");
  ASSERT_NE(newTable, oldTable);

  std::random_device device;
  const unsigned seed = device();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
  int killed = 0;
  int leftBehind = 0;  // unfinished files that the kills left for the next run to remove
  int newTables = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
    fs::remove_all(dir / "t");
    ASSERT_TRUE(WriteFileReplacing(dir / "t.evt", oldTable));
    {
      test::ChildProcess recorder(SKYECHOLOG_CLI, kRecord, dir.path(), {});
      ASSERT_TRUE(recorder.Started());
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      recorder.Signal(SIGKILL);
      if (recorder.Wait() == 128 + SIGKILL) ++killed;
    }
    const std::string table = test::ReadFileBytes(dir / "t.evt");
    EXPECT_TRUE(table == oldTable || table == newTable) << "a torn table of " << table.size();
    leftBehind += static_cast<int>(Leftovers(dir.path()).size());
    newTables += table == newTable ? 1 : 0;

    const auto next = test::RunProcess(
        SKYECHOLOG_CLI, {"record", "--input", "quiet.wav", "--table", "t.evt"}, dir.path());
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
  }
  // Most kills must land inside a run, or the test shows nothing.
  EXPECT_GE(killed, kTrials / 3);
  RecordProperty("killed", killed);
  RecordProperty("left_behind", leftBehind);
  RecordProperty("new_tables", newTables);
}

}  // namespace
}  // namespace sky
