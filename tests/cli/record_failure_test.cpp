// The headless recorder when the machine fails it: a disk that refuses event files, a recorder
// killed before it could clean up, a second recorder started on the same table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/folder_lock.h"
#include "common/safe_file.h"
#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 11025;
const std::string kFixed =
    " --auto-level off --trigger-level 20 --stop-after 1 --filter none --pulse-filter off "
    "--start-time 2026-12-14T21:59:00Z";

// Two events of a second each, at seconds 1 and 4 of a 7-second recording.
void WriteTwoEvents(const fs::path& path) {
  test::WriteWav8(
      path, kRate,
      GenerateBursts(kRate, 7 * kRate,
                     {{kRate + 100, 3000, 60, 1000}, {4 * kRate + 100, 3000, 60, 1000}}));
}

size_t FilesIn(const fs::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// A file-size limit stands in for a full disk: every write past 4 KB fails as it would there
// (the signal the kernel sends with it is ignored, as a full disk sends none).
TEST(RecordFailures, EventFilesADiskRefusesFailTheRecordingAndAreCounted) {
  test::TempFolder dir("sky_record_full_disk");
  WriteTwoEvents(dir / "in.wav");
  const auto r = test::RunProcess("/bin/sh",
                                  {"-c", "trap '' XFSZ; ulimit -f 8; exec '" SKYECHOLOG_CLI
                                         "' record --input in.wav --table t.evt" +
                                             kFixed},
                                  dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("2 events lost their audio files"), std::string::npos) << r.err;
  // The rows stay, marked as the window marks them; no file or leftover is in the folder.
  EXPECT_NE(r.out.find("Ошибка при создании файла"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(dir / "t.evt"));
  EXPECT_EQ(test::ReadFileBytes(dir / "t.evt").substr(0, 4), std::string("\2\0\0\0", 4));
  EXPECT_EQ(FilesIn(dir / "t"), 0u);
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// What a recorder killed during a table save and during a long event leaves is removed when the
// table is next recorded into; files of other names, and another table's unfinished save, stay.
TEST(RecordFailures, LeftoversOfAKilledRecorderGoAtTheNextRecordingAndNothingElse) {
  test::TempFolder dir("sky_record_leftovers");
  WriteTwoEvents(dir / "in.wav");
  fs::create_directories(dir / "t");
  for (const auto& name :
       {"t.evt.skyecholog-save-00000000000000a1", "t/.skyecholog-event-17.part",
        "other.evt.skyecholog-save-00000000000000a2", "t/notes.txt", "t.evt.tmp123456"}) {
    ASSERT_TRUE(WriteFileReplacing(dir / name, std::string(5000, 'x'))) << name;
  }
  const auto r = test::RunCli(dir.path(), "record --input in.wav --table t.evt" + kFixed);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("removed 2 unfinished files"), std::string::npos) << r.err;
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"in.wav", "t", "t.evt", "Skyecholog.hst",
                                                      "other.evt.skyecholog-save-00000000000000a2",
                                                      "t.evt.tmp123456"}));
  EXPECT_EQ(Names(dir / "t"), (std::set<std::string>{"notes.txt", "14_12_2026_21-59_0.wav",
                                                     "14_12_2026_21-59_1.wav"}));
}

// While one recorder records into a table, a second one on the same table stops at once with a
// message and changes nothing; the first goes on to its end.
TEST(RecordFailures, ASecondRecorderOnTheSameTableStopsWithAMessage) {
  test::TempFolder dir("sky_record_twice");
  WriteTwoEvents(dir / "in.wav");
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  test::ChildProcess first(
      SKYECHOLOG_CLI,
      {"record", "--input", "-", "--table", "t.evt", "--start-time", "2026-12-14T21:59:00Z"},
      dir.path(), {input[0], test::kNullStream, test::kNullStream, {}});
  ::close(input[0]);
  ASSERT_TRUE(first.Started());
  // The first recorder holds its claim once its audio folder is locked.
  bool held = false;
  for (int i = 0; i < 200 && !held; ++i) {
    std::unique_ptr<FolderLock> probe;
    held = fs::exists(dir / "t") &&
           FolderLock::TryTake(dir / "t", probe) == FolderLock::Outcome::kHeldElsewhere;
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(held);
  const auto before = Names(dir / "t");

  const auto second = test::RunCli(dir.path(), "record --input in.wav --table t.evt" + kFixed);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("t.evt: another recorder is recording into this table"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(Names(dir / "t"), before);
  EXPECT_TRUE(fs::is_directory(dir / "t"));

  ::close(input[1]);
  EXPECT_EQ(first.Wait(), 0);
}

}  // namespace
}  // namespace sky
