/*
 * Checks the text of the observation report and how it is saved. BuildObservationReport turns rows
 * into bytes of code page 1251: a heading, then a block per day with a line for each run of
 * neighbouring rows in the same hour. WriteObservationReport puts these bytes into a .rep file
 * beside the table and returns a status with the message for the user. A row that cannot be read
 * ends the text, but the lines finished before it are kept and written.
 */
#include "statistics/observation_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/safe_file.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::RowsNamed;

// Kept in UTF-8 like the other texts here, so a test converts one side before comparing. It names
// obs.evt, the file name that the tests pass in.
const std::string kHeading =
    "Программа не учитывает возможные перерывы в записи.  \r\n"
    "Также не учитываются часовые интервалы с 0-вым \r\n"
    "количеством сигналов.\r\n"
    "\r\n"
    "  Отчет о наблюдениях по файлу - obs.evt\r\n"
    "\r\n"
    " --------------------------------------------------- \r\n"
    "| Интервал патрулирования | Количество сигналов     |\r\n"
    " --------------------------------------------------- \r\n";
const std::string kRule = " --------------------------------------------------- \r\n";

// For tables in which every row can be read. The check is an EXPECT because ASSERT needs a
// function that returns nothing. The result is turned into UTF-8 so that a failed comparison can
// be read.
std::string Report(const std::vector<std::string>& names) {
  const ReportText text = BuildObservationReport(RowsNamed(names), "obs.evt");
  EXPECT_TRUE(text.complete()) << text.error;
  return Cp1251ToUtf8(text.bytes);
}

TEST(ObservationReport, ReproducesTheWorkedExample) {
  // 07:05 and 07:40 fall into one hour and give 2. The change of date closes the block with a rule
  // line and starts the next one with its own date line.
  const std::string expected =
      kHeading + "|                     5_3_2004                      |\r\n" + kRule +
      "|      07.00-08.00        |           2             |\r\n"
      "|      08.00-09.00        |           1             |\r\n" +
      kRule + "|                     6_3_2004                      |\r\n" + kRule +
      "|      00.00-01.00        |           1             |\r\n" + kRule;
  const ReportText text = BuildObservationReport(
      RowsNamed({"5_3_2004_7-5_0", "5_3_2004_7-40_0", "5_3_2004_8-10_0", "6_3_2004_0-20_0"}),
      "obs.evt");
  ASSERT_TRUE(text.complete()) << text.error;
  // Compared in code page 1251, the form in which the report goes to disk.
  EXPECT_EQ(text.bytes, Utf8ToCp1251(expected));
  // Code page 1251 on disk: "Пр" of the first word.
  EXPECT_EQ(text.bytes.substr(0, 2), "\xCF\xF0");
}

TEST(ObservationReport, TableLinesAreFiftyThreeCharactersUntilACountNeedsFourDigits) {
  std::vector<std::string> names(1234, "5_3_2004_9-1_0");
  names.push_back("5_3_2004_23-1_0");
  const ReportText text = BuildObservationReport(RowsNamed(names), "obs.evt");
  ASSERT_TRUE(text.complete()) << text.error;
  // In code page 1251 a character is a byte; the table starts at the first rule line.
  const std::string body = text.bytes.substr(text.bytes.find(" ---"));
  std::vector<std::string> lines;
  for (size_t start = 0; start < body.size();) {
    const size_t end = body.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(body.substr(start, end - start));
    start = end + 2;
  }
  // Rule, column titles, rule, date, rule, two hour lines and the closing rule.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], "|      09.00-10.00        |         1234             |");
  EXPECT_EQ(lines[6], "|      23.00-24.00        |           1             |");
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), i == 5 ? 54u : 53u) << "line " << i;
  }
}

TEST(ObservationReport, BodiesOfSmallTables) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string body;
  };
  // Lines follow the table and are neither sorted nor merged, so hours 7, 8, 7 give two separate
  // lines for hour 7. The date is printed as text without a check that it exists, which is why a
  // day of nineteen digits passes and pushes the bar outwards. The end of an interval is the hour
  // plus one: 2147483647 must give 2147483648, where 32-bit arithmetic would overflow.
  const std::vector<Case> cases = {
      {"one event",
       {"5_3_2004_7-5_0"},
       "|                     5_3_2004                      |\r\n" + kRule +
           "|      07.00-08.00        |           1             |\r\n" + kRule},
      {"hours 7, 8, 7 give three lines",
       {"5_3_2004_7-5_0", "5_3_2004_8-5_0", "5_3_2004_7-50_0"},
       "|                     5_3_2004                      |\r\n" + kRule +
           "|      07.00-08.00        |           1             |\r\n"
           "|      08.00-09.00        |           1             |\r\n"
           "|      07.00-08.00        |           1             |\r\n" +
           kRule},
      {"one hour on each of two days",
       {"31_12_2004_23-59_7", "1_1_2005_23-0_0"},
       "|                     31_12_2004                    |\r\n" + kRule +
           "|      23.00-24.00        |           1             |\r\n" + kRule +
           "|                     1_1_2005                      |\r\n" + kRule +
           "|      23.00-24.00        |           1             |\r\n" + kRule},
      {"a two-digit count in hour 9", std::vector<std::string>(12, "5_3_2004_9-5_0"),
       "|                     5_3_2004                      |\r\n" + kRule +
           "|      09.00-10.00        |          12             |\r\n" + kRule},
      {"the next hour after the largest hour field is one more, not a wrapped number",
       {"1_1_2000_2147483647-5_0"},
       "|                     1_1_2000                      |\r\n" + kRule +
           "|      2147483647.00-2147483648.00        |           1             |\r\n" + kRule},
      {"date text longer than its field",
       {"5555555555555555555_3_2004_7-5_0"},
       "|                     5555555555555555555_3_2004         |\r\n" + kRule +
           "|      07.00-08.00        |           1             |\r\n" + kRule},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.names), kHeading + c.body) << c.what;
}

TEST(ObservationReport, ABadRowEndsTheTextAfterTheLinesBeforeIt) {
  const ReportText bad = BuildObservationReport(
      RowsNamed({"5_3_2004_7-5_0", "5_3_2004_8-5_0", "junk", "5_3_2004_9-5_0"}), "obs.evt");
  EXPECT_EQ(bad.error, "'junk' is not a valid integer value");
  // The row for hour 8 ended the run of hour 7, so that line is there. The run of hour 8 was still
  // open at the bad row and is lost, and no closing rule follows.
  EXPECT_EQ(Cp1251ToUtf8(bad.bytes),
            kHeading + "|                     5_3_2004                      |\r\n" + kRule +
                "|      07.00-08.00        |           1             |\r\n");
  // The part after the date lacks its minutes, and the message quotes the whole name. With the
  // first row bad not even the heading is produced.
  const ReportText badFirst = BuildObservationReport(RowsNamed({"5_3_2004_7"}), "obs.evt");
  EXPECT_EQ(badFirst.error, "'5_3_2004_7' is not a valid integer value");
  EXPECT_EQ(badFirst.bytes, "");
}

TEST(ObservationReportPath, IsTheTablesBaseNameWithRepBesideIt) {
  EXPECT_EQ(ObservationReportPath("/d", "noname.evt"), fs::path("/d/noname.rep"));
  // Only the last extension is replaced.
  EXPECT_EQ(ObservationReportPath("/d", "a.b.evt"), fs::path("/d/a.b.rep"));
  EXPECT_EQ(ObservationReportPath("/d", "abc"), fs::path("/d/abc.rep"));
  // A name that is nothing but a dot and letters has no extension by the rules of std::filesystem,
  // so .rep is added to all of it.
  EXPECT_EQ(ObservationReportPath("/d", ".evt"), fs::path("/d/.evt.rep"));
}

class ReportFileTest : public ::testing::Test {
 protected:
  // A file that cannot be read is recorded as a failure here, but the test goes on with whatever
  // bytes came back.
  std::string Read(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
  }
  test::TempFolder temp_{"sky_report"};
  const fs::path dir_ = temp_.path();
};

TEST_F(ReportFileTest, WritesOverAnOldReportAndSaysWhere) {
  ASSERT_TRUE(WriteFileReplacing(dir_ / "obs.rep", "old report, longer than the new one........"));
  const auto rows = RowsNamed({"5_3_2004_7-5_0"});
  const ReportResult result = WriteObservationReport(rows, dir_, "obs.evt");
  EXPECT_EQ(result.status, ReportStatus::kWritten);
  EXPECT_EQ(result.path, dir_ / "obs.rep");
  // The message gives the bare file name; the full path is in result.path.
  EXPECT_EQ(result.message, "Отчет о наблюдениях сохранен в файле obs.rep");
  EXPECT_EQ(result.caption, "Внимание!");
  // Compares the whole file, so anything left over from the old report would show.
  EXPECT_EQ(Read(dir_ / "obs.rep"), BuildObservationReport(rows, "obs.evt").bytes);
}

TEST_F(ReportFileTest, EmptyTableWritesNothing) {
  // Without rows no file is made, not even one with just the heading.
  EXPECT_EQ(WriteObservationReport({}, dir_, "obs.evt").status, ReportStatus::kNothingToDo);
  EXPECT_FALSE(fs::exists(dir_ / "obs.rep"));
}

TEST_F(ReportFileTest, AFolderThatCannotBeWrittenKeepsTheOldReport) {
  // Root may write in spite of the permission bits, so the failure could not be provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  // Has to come before the permissions change, which would block this write too.
  ASSERT_TRUE(WriteFileReplacing(dir_ / "obs.rep", "old"));
  // Read and search stay allowed, so the old report can still be read below while no file can be
  // created or renamed in the folder.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const ReportResult result =
      WriteObservationReport(RowsNamed({"5_3_2004_7-5_0"}), dir_, "obs.evt");
  EXPECT_EQ(result.status, ReportStatus::kCannotOpen);
  EXPECT_EQ(result.message, "Невозможно открыть obs.rep");
  EXPECT_EQ(result.caption, "Ошибка при открытии файла!");
  // The reason is only checked for being there, since its wording may differ between systems.
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(Read(dir_ / "obs.rep"), "old");
}

TEST_F(ReportFileTest, AReportPathTakenByAFolderIsACannotOpenAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(fs::create_directory(dir_ / "obs.rep"));
  // Something inside the folder, to show afterwards that it was neither replaced nor emptied.
  ASSERT_TRUE(WriteFileReplacing(dir_ / "obs.rep" / "kept", "kept"));
  const ReportResult result =
      WriteObservationReport(RowsNamed({"5_3_2004_7-5_0"}), dir_, "obs.evt");
  EXPECT_EQ(result.status, ReportStatus::kCannotOpen);
  EXPECT_EQ(Read(dir_ / "obs.rep" / "kept"), "kept");
  // The folder obs.rep must be the only entry; a temporary file left by the failed write would
  // make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ReportFileTest, MissingFolderIsACannotOpen) {
  const ReportResult result =
      WriteObservationReport(RowsNamed({"5_3_2004_7-5_0"}), dir_ / "missing", "obs.evt");
  EXPECT_EQ(result.status, ReportStatus::kCannotOpen);
}

TEST_F(ReportFileTest, ABadRowLeavesTheLinesBeforeItInTheFile) {
  const auto rows = RowsNamed({"5_3_2004_7-5_0", "5_3_2004_8-5_0", "junk"});
  const ReportResult result = WriteObservationReport(rows, dir_, "obs.evt");
  // A bad row is reported as such even though a file was written: the status does not mean that
  // nothing is on disk.
  EXPECT_EQ(result.status, ReportStatus::kBadRow);
  EXPECT_EQ(result.message, "'junk' is not a valid integer value");
  EXPECT_EQ(Read(dir_ / "obs.rep"), BuildObservationReport(rows, "obs.evt").bytes);
  // Keeps the comparison above from passing with two empty texts.
  EXPECT_FALSE(Read(dir_ / "obs.rep").empty());
}

}  // namespace
}  // namespace sky
