// `record` on a real file system of a few megabytes that runs out of room: the disk guard holding
// event files back while the room is low and writing them again when it comes back, and a disk
// filled up to the last block, which fails the recording but never costs the table it had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "eventlog/row_journal.h"
#include "support/burst_generator.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/process.h"
#include "support/prometheus_text.h"
#include "support/recorded_files.h"
#include "support/small_file_system.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TableNames;
using test::WavNames;

constexpr int kRate = 11025;
constexpr uint64_t kDiskBytes = 4 << 20;
const std::vector<std::string> kFixed = {"--rate",          "11025",
                                         "--auto-level",    "off",
                                         "--trigger-level", "20",
                                         "--stop-after",    "1",
                                         "--filter",        "none",
                                         "--pulse-filter",  "off",
                                         "--start-time",    "2026-12-15T10:00:00Z"};

// Without the right to mount, the test is skipped and says what still covers its ground.
#define SKIP_WITHOUT(disk, instead) \
  if (!(disk).Mounted())            \
  GTEST_SKIP() << "no tmpfs could be mounted here (" << (disk).Problem() << "); " << instead

// Three seconds of raw input: one 0.2 s event, then the quiet that closes it.
std::vector<uint8_t> OneEvent() {
  return GenerateBursts(kRate, 3 * kRate, {{100, kRate / 5, 60, 1000}});
}

// The next line the program prints on fd, without its end; empty when the program ended or
// printed nothing for a minute.
std::string NextLine(int fd, std::string& pending) {
  for (;;) {
    if (const size_t end = pending.find('\n'); end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 60'000) <= 0) return {};
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    pending.append(buffer, static_cast<size_t>(n));
  }
}

// The history lines that begin with prefix, in their order.
std::vector<std::string> HistoryLines(const fs::path& file, const std::string& prefix) {
  const std::string text = Cp1251ToUtf8(ReadFileBytes(file));
  std::vector<std::string> lines;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    lines.push_back(text.substr(at, text.find("\r\n", at) - at));
  }
  return lines;
}

// The station's disk runs low between the first event and the second and has room again before
// the fourth: the events in between are listed without files, the history says when saving
// stopped and when it resumed, and the figures it gives are the file system's own.
TEST(SmallDisk, TheGuardHoldsFilesBackWhileTheDiskIsLowAndSavesAgainWhenItHasRoom) {
  test::TempFolder dir("sky_small_disk_guard");
  test::SmallFileSystem disk(dir / "disk", kDiskBytes);
  SKIP_WITHOUT(disk, "the guard is still tested with a free-space source of the test's own");
  std::signal(SIGPIPE, SIG_IGN);  // a program that ended early fails the checks, not the test
  int in[2], out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  std::vector<std::string> args = {"record",     "--input", "-",         "--station-dir", "disk/st",
                                   "--min-free", "1",       "--metrics", "station.prom"};
  args.insert(args.end(), kFixed.begin(), kFixed.end());
  test::ChildProcess cli(SKYECHOLOG_CLI, args, dir.path(), {in[0], out[1], err, {}});
  ::close(in[0]);
  ::close(out[1]);
  ::close(err);
  ASSERT_TRUE(cli.Started());

  const auto event = OneEvent();
  std::string pending;
  std::vector<std::string> rows;
  auto feed = [&] {
    const bool written = ::write(in[1], event.data(), event.size()) == ssize_t(event.size());
    rows.push_back(written ? NextLine(out[0], pending) : "(input refused)");
  };
  const fs::path folder = disk / "st" / "2026-12";
  feed();
  ASSERT_TRUE(fs::exists(folder / "15_12_2026_10-0_0.wav")) << rows.back();
  // Less than the minimum of 1 MiB left: the next two events keep their rows only.
  constexpr uint64_t kLow = 256 << 10;
  ASSERT_TRUE(disk.FillLeaving("filler", kLow)) << disk.FreeBytes();
  feed();
  feed();
  ASSERT_TRUE(fs::remove(disk / "filler"));
  const uint64_t roomAgain = disk.FreeBytes();
  feed();
  ::close(in[1]);
  EXPECT_EQ(cli.Wait(), 1);
  ::close(out[0]);

  EXPECT_EQ(rows, (std::vector<std::string>{
                      "1\t15_12_2026_10-0_0\t 0.20\t+", "2\t15_12_2026_10-0_1\t 0.20\t",
                      "3\t15_12_2026_10-0_2\t 0.20\t", "4\t15_12_2026_10-0_3\t 0.20\t+"}));
  EXPECT_EQ(WavNames(folder), (std::set<std::string>{"15_12_2026_10-0_0", "15_12_2026_10-0_3"}));
  EXPECT_EQ(TableNames(disk / "st" / "2026-12.evt"),
            (std::vector<std::string>{"15_12_2026_10-0_0", "15_12_2026_10-0_1", "15_12_2026_10-0_2",
                                      "15_12_2026_10-0_3"}));
  const std::string errText = ReadFileBytes(dir / "err.txt");
  EXPECT_NE(errText.find("4 events in"), std::string::npos) << errText;
  EXPECT_NE(errText.find("2 events were listed without their audio files"), std::string::npos)
      << errText;
  // Dated by the recording's clock: the second and the fourth event open in its first minute.
  EXPECT_EQ(HistoryLines(disk / "st" / "Skyecholog.hst", "Аудио файлы"),
            (std::vector<std::string>{
                "Аудио файлы не записываются - 15.12.2026 в 10 ч.  0 мин., свободно 0 МБ",
                "Аудио файлы записываются снова - 15.12.2026 в 10 ч.  0 мин., свободно " +
                    std::to_string(roomAgain >> 20) + " МБ"}));

  const auto metrics = test::ReadPromText(ReadFileBytes(dir / "station.prom"));
  ASSERT_TRUE(metrics.ok()) << metrics.error;
  std::set<std::pair<std::string, double>> notWritten;
  for (const auto& sample : metrics.families.at("skyecholog_files_not_written_total").samples) {
    notWritten.insert({sample.labels.at("reason"), sample.value});
  }
  EXPECT_EQ(notWritten,
            (std::set<std::pair<std::string, double>>{{"disk_guard", 2}, {"write_error", 0}}));
}

// Every file below the folder, with its path relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

struct FullDiskCase {
  const char* what;
  const char* options;  // how the recording is asked to record into the table below
  const char* table;
  uint64_t leaveBlocks;  // blocks left free: fewer than the table needs
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.what; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// A table of a few blocks recorded into once more on a disk without room: the new events'
// files fail, the run ends with status 1 and says how many, and the table on disk stays as it
// was before (or is the new one in full); no part-written file is left.
TEST_P(FullDisk, FilesThatCouldNotBeWrittenFailTheRunAndTheTableIsKept) {
  const FullDiskCase c = GetParam();
  test::TempFolder dir("sky_small_disk_full");
  test::WriteWav8(dir / "in.wav", kRate, OneEvent());
  test::SmallFileSystem disk(dir / "disk", kDiskBytes);
  SKIP_WITHOUT(disk, "a file-size limit still stands in for a full disk in the failure tests");
  const fs::path table = disk / c.table;
  fs::create_directories(fs::path(table).replace_extension());
  // Rows up to the end of the table's second block: with one row more it needs a third, so
  // that a table written over in place on a disk without room would be cut short.
  std::vector<std::string> before;
  std::string old;
  for (int i = 0;; ++i) {
    before.push_back("15_12_2026_9-" + std::to_string(i / 10) + "_" + std::to_string(i % 10));
    const std::string bytes = test::TableFileBytes(test::RowsNamed(before));
    if (bytes.size() > 2 * disk.BlockBytes()) break;
    old = bytes;
  }
  before.pop_back();
  test::WriteFileBytes(table, old);
  const std::set<std::string> filesBefore = FilesBelow(disk.path());
  ASSERT_TRUE(disk.FillLeaving("filler", c.leaveBlocks * disk.BlockBytes())) << disk.FreeBytes();

  std::string args = "record --input in.wav " + std::string(c.options);
  for (const auto& word : kFixed) args += " " + word;
  const auto r = test::RunCli(dir.path(), args);
  EXPECT_EQ(r.status, 1) << c.what << r.err;
  EXPECT_NE(r.err.find("1 event lost its audio file"), std::string::npos) << c.what << r.err;
  EXPECT_EQ(r.out, std::to_string(before.size() + 1) +
                       "\t15_12_2026_10-0_0\t 0.20\tОшибка при создании файла\n")
      << c.what << r.out;
  // Either the table as it was, and the run says that it could not write it, or all of it with
  // the new row.
  auto rows = test::RowsNamed(before);
  rows.push_back({std::to_string(rows.size() + 1), "15_12_2026_10-0_0", " 0.20", ""});
  const std::string now = ReadFileBytes(table);
  if (now == old) {
    EXPECT_NE(r.err.find("the table could not be written"), std::string::npos) << c.what;
  } else {
    EXPECT_EQ(now, test::TableFileBytes(rows)) << c.what;
  }
  std::set<std::string> expected = filesBefore;
  expected.insert("filler");
  // A table that could not be written keeps the new row in its journal for the next run, and a
  // station says so in its history.
  const fs::path journal = RowJournalPath(table);
  if (now == old && fs::exists(journal)) {
    std::vector<EventRow> journalled;
    ASSERT_TRUE(ReadRowJournal(journal, journalled));
    ASSERT_EQ(journalled.size(), 1u) << c.what;
    EXPECT_EQ(journalled[0][kNameColumn], "15_12_2026_10-0_0");
    expected.insert(fs::relative(journal, disk.path()).string());
  }
  const fs::path history = table.parent_path() / "Skyecholog.hst";
  if (now == old && fs::exists(history))
    expected.insert(fs::relative(history, disk.path()).string());
  EXPECT_EQ(FilesBelow(disk.path()), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(FullDiskCase{"a table, the disk full to the last block", "--table disk/t.evt",
                                   "t.evt", 0},
                      FullDiskCase{"a table, one block left", "--table disk/t.evt", "t.evt", 1},
                      FullDiskCase{"a station with the guard off, the disk full",
                                   "--station-dir disk/st --min-free 0", "st/2026-12.evt", 0}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) {
      return ReadableCaseName(info.index, info.param.what);
    });

struct MinimumFreeCase {
  const char* what;
  const char* options;
  uint64_t diskMiB;
  int64_t leaveKiB;  // free room when the event comes
  bool heldBack;     // whether its file is held back
};

void PrintTo(const MinimumFreeCase& c, std::ostream* out) { *out << c.what; }

class MinimumFree : public ::testing::TestWithParam<MinimumFreeCase> {};

// The minimum free room a station keeps: 200 MiB unless --min-free says otherwise, in MiB (2^20
// bytes, not 10^6), measured against what the file system really has left.
TEST_P(MinimumFree, TheGuardKeepsTheMinimumInMebibytes) {
  const MinimumFreeCase c = GetParam();
  test::TempFolder dir("sky_small_disk_minimum");
  test::WriteWav8(dir / "in.wav", kRate, OneEvent());
  test::SmallFileSystem disk(dir / "disk", c.diskMiB << 20);
  SKIP_WITHOUT(disk, "the option's value is still checked by the argument tests");
  fs::create_directories(disk / "st");
  ASSERT_TRUE(disk.FillLeaving("filler", static_cast<uint64_t>(c.leaveKiB) << 10))
      << disk.FreeBytes();
  std::string args = "record --input in.wav " + std::string(c.options);
  for (const auto& word : kFixed) args += " " + word;
  const auto r = test::RunCli(dir.path(), args);
  EXPECT_EQ(r.status, c.heldBack ? 1 : 0) << c.what << r.err;
  EXPECT_EQ(WavNames(disk / "st" / "2026-12"),
            c.heldBack ? std::set<std::string>{} : std::set<std::string>{"15_12_2026_10-0_0"})
      << c.what << r.err;
  EXPECT_EQ(TableNames(disk / "st" / "2026-12.evt"), std::vector<std::string>{"15_12_2026_10-0_0"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinimumFree,
    ::testing::Values(MinimumFreeCase{"a station without --min-free, 199 MiB free",
                                      "--station-dir disk/st", 210, 199 << 10, true},
                      MinimumFreeCase{"a station without --min-free, 201 MiB free",
                                      "--station-dir disk/st", 210, 201 << 10, false},
                      MinimumFreeCase{"--min-free 8, 64 KiB less than 8 MiB free",
                                      "--station-dir disk/st --min-free 8", 12, (8 << 10) - 64,
                                      true},
                      MinimumFreeCase{"--min-free 8, 64 KiB more than 8 MiB free",
                                      "--station-dir disk/st --min-free 8", 12, (8 << 10) + 64,
                                      false}),
    [](const ::testing::TestParamInfo<MinimumFreeCase>& info) {
      return ReadableCaseName(info.index, info.param.what);
    });

}  // namespace
}  // namespace sky
