// The recorder killed with SIGKILL at random moments, during long events (whose audio is on disk
// in an unfinished file) and during the save of a large table: the table is always the old or
// the new one, never a mixture, and the next recording leaves no unfinished file behind. And a
// recording fed through a pipe, killed between or during its events or just after an event's
// file took its name: the next start finds every event whose file exists in the table.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/leftover_files.h"
#include "common/safe_file.h"
#include "eventlog/naming_journal.h"
#include "eventlog/row_journal.h"
#include "support/burst_generator.h"
#include "support/files.h"
#include "support/piped_recorder.h"
#include "support/process.h"
#include "support/recorded_files.h"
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

struct KilledPipeCase {
  const char* what;
  std::vector<std::string> options;
  const char* table;  // relative to the working folder
};

void PrintTo(const KilledPipeCase& c, std::ostream* out) { *out << c.what; }

class KilledPipe : public ::testing::TestWithParam<KilledPipeCase> {};

// What a recorder must have in its environment to be killed just after its Nth event file got
// its final name, before anything else happens.
std::vector<std::string> KillAtLink(int n) {
  std::string preload = SKYECHOLOG_KILL_AT_LINK_PRELOAD;
  if (const char* other = std::getenv("LD_PRELOAD")) preload += std::string(":") + other;
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The sanitizers' runtime then is not the first library; it works all the same.
  return {"LD_PRELOAD=" + preload, "SKY_KILL_AT_LINK=" + std::to_string(n),
          std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
}

// Event files in folder (not the unfinished file a kill may leave beside them).
size_t EventFileCount(const fs::path& folder) {
  size_t count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    count += it->path().extension() == ".wav" ? 1 : 0;
  }
  return count;
}

// Standard input, paced by the test as a receiver's audio would come: events every few seconds,
// then a SIGKILL, either at a random moment once the first event's row is out, or just after an
// event's file took its name and before its row was journalled. The table is written only at
// the end of a run, so all that keeps the rows is the journal: the next start must list every
// event whose file exists.
TEST_P(KilledPipe, TheNextStartListsEveryEventWhoseFileExists) {
  const KilledPipeCase c = GetParam();
  constexpr int kTrialsHere = 8;
  test::TempFolder dir("sky_crash_pipe");
  test::WriteWav8(dir / "quiet.wav", test::kPipedRate,
                  std::vector<uint8_t>(2 * test::kPipedRate, 128));
  const auto event = test::OneEchoAudio();
  const std::vector<std::string> args = test::PipedRecordArguments(c.options);
  std::vector<std::string> next = {"record", "--input", "quiet.wav", "--start-time",
                                   test::kPipedStartTime};
  next.insert(next.end(), c.options.begin(), c.options.end());
  const fs::path table = dir / c.table;
  const fs::path folder = fs::path(table).replace_extension();

  std::random_device device;
  const unsigned seed = device();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> chunks(1, 4);
  std::uniform_int_distribution<int> pieceMs(0, 40);
  std::uniform_int_distribution<size_t> cut(0, event.size());
  size_t filesAtKills = 0;
  for (int trial = 0; trial < kTrialsHere; ++trial) {
    const bool justNamed = trial % 2 == 1;
    const int whole = chunks(random);
    const int killAt = std::uniform_int_distribution<int>(1, whole)(random);
    SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed) + ", trial " +
                 std::to_string(trial) +
                 (justNamed ? ", killed as file " + std::to_string(killAt) + " got its name"
                            : ", killed at a random moment"));
    const size_t filesBefore = EventFileCount(folder);
    {
      test::PipedRecorder recorder(dir.path(), args,
                                   justNamed ? KillAtLink(killAt) : std::vector<std::string>{});
      ASSERT_TRUE(recorder.Started());
      if (justNamed) {
        // Whole events, then the end of the input: the kill comes before the recorder is done.
        for (int i = 0; i < whole && recorder.Write(event); ++i) {
        }
        recorder.CloseInput();
      } else {
        // Whole events, then part of one, with pauses as a live input has them.
        for (int i = 0; i < whole; ++i) {
          ASSERT_TRUE(recorder.Write(event));
          std::this_thread::sleep_for(std::chrono::milliseconds(pieceMs(random)));
        }
        ASSERT_TRUE(recorder.WaitForRows(1, std::chrono::seconds(120)));
        const size_t part = cut(random);
        if (part > 0) recorder.Write(event.data(), part);
        std::this_thread::sleep_for(std::chrono::milliseconds(pieceMs(random)));
        recorder.Kill();
      }
      EXPECT_EQ(recorder.Wait(), 128 + SIGKILL);
    }
    const size_t filesAfter = EventFileCount(folder);
    filesAtKills += filesAfter - filesBefore;
    // Each whole event gives a file; the last one named is the one whose row did not come.
    if (justNamed) {
      EXPECT_EQ(filesAfter - filesBefore, static_cast<size_t>(killAt));
    }

    const auto after = test::RunProcess(SKYECHOLOG_CLI, next, dir.path());
    ASSERT_EQ(after.status, 0) << after.err;
    const auto names = test::TableNames(table);
    const std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size()) << "a name listed twice";
    for (const std::string& file : test::WavNames(folder)) {
      EXPECT_TRUE(listed.count(file)) << file << " has no row";
    }
    EXPECT_FALSE(fs::exists(RowJournalPath(table)));
    EXPECT_FALSE(fs::exists(NamingJournalPath(table)));
    for (const auto& place : {table.parent_path(), folder}) {
      for (const auto& entry : fs::directory_iterator(place)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(IsEventPartName(name) || IsSaveTemporaryOf(name, table.filename().string()))
            << name;
      }
    }
  }
  // The random kills came after the first event's row, so files were there at every kill.
  EXPECT_GT(filesAtKills, 0u);
  RecordProperty("files_at_kills", static_cast<int>(filesAtKills));
}

// Killed just after the last event of a month got its file, the station is started again in
// the next month: the month it left is settled with that event's row.
TEST(KilledStation, TheMonthLeftListsTheFileNamedJustBeforeTheKill) {
  test::TempFolder dir("sky_crash_month");
  {
    test::PipedRecorder recorder(
        dir.path(), test::PipedRecordArguments({"--station-dir", "st"}, "2026-11-30T23:59:50Z"),
        KillAtLink(2));
    ASSERT_TRUE(recorder.Started());
    const auto event = test::OneEchoAudio();
    for (int i = 0; i < 2 && recorder.Write(event); ++i) {
    }
    recorder.CloseInput();
    EXPECT_EQ(recorder.Wait(), 128 + SIGKILL);
  }
  const fs::path month = dir / "st" / "2026-11.evt";
  ASSERT_EQ(test::WavNames(dir / "st" / "2026-11").size(), 3u) << "two files and an unfinished one";
  test::WriteWav8(dir / "quiet.wav", test::kPipedRate,
                  std::vector<uint8_t>(2 * test::kPipedRate, 128));
  const auto next = test::RunCli(dir.path(),
                                 "record --input quiet.wav --station-dir st "
                                 "--start-time 2026-12-01T00:10:00Z");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(test::TableNames(month),
            (std::vector<std::string>{"30_11_2026_23-59_0", "30_11_2026_23-59_1"}));
  EXPECT_EQ(test::WavNames(dir / "st" / "2026-11"),
            (std::set<std::string>{"30_11_2026_23-59_0", "30_11_2026_23-59_1"}));
  EXPECT_FALSE(fs::exists(RowJournalPath(month)));
  EXPECT_FALSE(fs::exists(NamingJournalPath(month)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledPipe,
    ::testing::Values(KilledPipeCase{"a station", {"--station-dir", "st"}, "st/2026-12.evt"},
                      KilledPipeCase{"a table", {"--table", "t.evt"}, "t.evt"},
                      KilledPipeCase{"the unnamed table", {}, "noname.evt"}),
    [](const ::testing::TestParamInfo<KilledPipeCase>& info) {
      return std::string(info.index == 0 ? "Station" : info.index == 1 ? "Table" : "Unnamed");
    });

}  // namespace
}  // namespace sky
