// The headless recorder when the machine fails it: a disk that refuses event files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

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

}  // namespace
}  // namespace sky
