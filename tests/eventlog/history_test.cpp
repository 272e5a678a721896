/*
 * Checks the history log from the text of a line up to the file in a changing folder. The
 * formatting tests need no disk; the others write to a temporary folder and compare whole files as
 * bytes, since the header, the line ends and the code page are all part of the format.
 * FolderHistory joins the two halves: for each line it takes the time from a clock and the folder
 * from a callback, and hands a failure to another callback.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "common/cp1251.h"
#include "common/safe_file.h"
#include "eventlog/history_log.h"
#include "support/fixed_time.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

using test::At;
using test::FixedClock;

class HistoryTest : public ::testing::Test {
 protected:
  // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
  std::string Read(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
  }
  test::TempFolder temp_{"sky_history"};
  // Taken from temp_, which therefore has to be declared first.
  const fs::path dir_ = temp_.path();
};

// Day, month, hour and minute take two places and the year four, so 5 March gives " 5. 3.2004" and
// the year 999 gives " 999".
TEST(HistoryLineTest, FieldsAreRightAlignedWithBlanksAndNeverZeroPadded) {
  struct Case {
    HistoryLabel label;
    UtcTime time;
    const char* line;
  };
  const Case cases[] = {
      {HistoryLabel::kStart, At(2004, 3, 5, 7, 5), "Запуск -  5. 3.2004 в  7 ч.  5 мин."},
      {HistoryLabel::kAutoSave, At(2025, 12, 31, 23, 59),
       "Автосохранение - 31.12.2025 в 23 ч. 59 мин."},
      {HistoryLabel::kShutdown, At(2000, 1, 1, 0, 0), "Выключение -  1. 1.2000 в  0 ч.  0 мин."},
      {HistoryLabel::kStart, At(2026, 10, 9, 14, 0), "Запуск -  9.10.2026 в 14 ч.  0 мин."},
      {HistoryLabel::kStart, At(999, 1, 1, 0, 10), "Запуск -  1. 1. 999 в  0 ч. 10 мин."},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatHistoryLine(c.label, c.time), c.line);
}

// The length is written in whole seconds: 2.4 becomes "2 с".
TEST(HistoryLineTest, LostAudioLineCarriesTheDateAndTheSeconds) {
  EXPECT_EQ(FormatLostAudioLine(At(2004, 3, 5, 7, 5), 2.4),
            "Потеря звука -  5. 3.2004 в  7 ч.  5 мин., 2 с");
}

TEST(HistoryLineTest, WarningLineCarriesTheDateAndTheText) {
  EXPECT_EQ(FormatWarningLine(At(2004, 3, 5, 7, 5), "Frequency 8000 is not used"),
            "Предупреждение -  5. 3.2004 в  7 ч.  5 мин.: Frequency 8000 is not used");
}

TEST_F(HistoryTest, NewFileStartsWithTheHeaderAndLinesAreAppendedInCodePage1251) {
  ASSERT_TRUE(AppendHistory(dir_, HistoryLabel::kStart, At(2004, 3, 5, 7, 5)));
  ASSERT_TRUE(AppendHistory(dir_, HistoryLabel::kAutoSave, At(2004, 3, 5, 7, 35)));
  const std::string bytes = Read(dir_ / "Skyecholog.hst");
  // The expected text goes through the project's own converter, so the first five bytes are also
  // compared with literal values below.
  EXPECT_EQ(bytes, Utf8ToCp1251("Время по Гринвичу.\r\n"
                                "Запуск -  5. 3.2004 в  7 ч.  5 мин.\r\n"
                                "Автосохранение -  5. 3.2004 в  7 ч. 35 мин.\r\n"));
  // "Время" in code page 1251.
  EXPECT_EQ(bytes.substr(0, 5), "\xC2\xF0\xE5\xEC\xFF");
}

// That the file exists decides, not what it holds: "old" is no header, yet none is added.
TEST_F(HistoryTest, ExistingFileGetsNoSecondHeader) {
  ASSERT_TRUE(WriteFileReplacing(dir_ / "Skyecholog.hst", "old\r\n"));
  ASSERT_TRUE(AppendHistory(dir_, HistoryLabel::kShutdown, At(2004, 3, 5, 7, 5)));
  EXPECT_EQ(Read(dir_ / "Skyecholog.hst"),
            "old\r\n" + Utf8ToCp1251("Выключение -  5. 3.2004 в  7 ч.  5 мин.\r\n"));
}

// The missing folder must not be created just to hold the log.
TEST_F(HistoryTest, UnwritableFolderIsReportedAndCreatesNothing) {
  std::string error;
  EXPECT_FALSE(AppendHistory(dir_ / "missing", HistoryLabel::kStart, At(2004, 3, 5, 7, 5), &error));
  EXPECT_NE(error.find("Skyecholog.hst"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(HistoryTest, FolderHistoryFollowsTheCurrentFolderAndReportsLostLines) {
  FixedClock clock;
  clock.now = At(2024, 2, 29, 23, 59);
  fs::path folder = dir_;
  std::vector<std::string> failures;
  // The lambdas capture by reference, so the later assignments to `folder` take effect without a
  // new FolderHistory.
  FolderHistory history(
      clock, [&] { return folder; }, [&](const std::string& e) { failures.push_back(e); });
  history.AppendHistory(HistoryLabel::kStart);
  fs::create_directories(dir_ / "table");
  folder = dir_ / "table";
  // Changes the time between two lines, to show that the clock is read for each of them.
  clock.now.minute = 0;
  clock.now.hour = 0;
  history.AppendHistory(HistoryLabel::kAutoSave);
  folder = dir_ / "gone";
  history.AppendHistory(HistoryLabel::kShutdown);

  EXPECT_EQ(Read(dir_ / "Skyecholog.hst"),
            Utf8ToCp1251("Время по Гринвичу.\r\nЗапуск - 29. 2.2024 в 23 ч. 59 мин.\r\n"));
  // The second folder's file is new, so it gets a header of its own.
  EXPECT_EQ(Read(dir_ / "table" / "Skyecholog.hst"),
            Utf8ToCp1251("Время по Гринвичу.\r\nАвтосохранение - 29. 2.2024 в  0 ч.  0 мин.\r\n"));
  // One failure for three lines: the two that were written must not call the callback.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("gone"), std::string::npos) << failures[0];
}

}  // namespace
}  // namespace sky
