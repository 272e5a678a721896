/*
 * Feeds made-up event rows to the monthly counts and to the exports, and compares the exact text
 * that comes out. Rows go through CountEventsByMonth into MonthCounts, from which the RMOB .dat
 * and .TXT texts are made, while the CSV is made from the rows themselves. The station file tests
 * cover the values that fill the footer of the .TXT. The fixture tests work in a temporary folder,
 * because the CSV looks for .wav files and WriteExports decides by what is already on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/safe_file.h"
#include "statistics/csv_export.h"
#include "statistics/event_time_error.h"
#include "statistics/hourly_counts.h"
#include "statistics/rmob_export.h"
#include "statistics/station_file.h"
#include "statistics/table_exports.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::RowsNamed;

// Position of an hour in MonthCounts::counts. Days start at 1 and hours at 0, so Index(1, 0) is 0
// and Index(31, 22) is 30 * 24 + 22 = 742.
int Index(int day, int hourOfDay) { return (day - 1) * 24 + hourOfDay; }

TEST(CountEventsByMonth, SplitsAtMonthBoundariesAndMarksTheObservedSpan) {
  // Out of table order on purpose: the counts do not depend on it.
  const auto months =
      CountEventsByMonth(RowsNamed({"1_2_2004_0-10_0", "31_1_2004_22-5_0", "31_1_2004_23-59_0",
                                    "29_2_2004_5-0_0", "31_1_2004_22-6_0", "1_2_2004_0-11_0"}));
  ASSERT_EQ(months.size(), 2u);
  const MonthCounts& jan = months[0];
  const MonthCounts& feb = months[1];
  // Year and month folded into one number, so one comparison checks both.
  EXPECT_EQ(jan.year * 100 + jan.month, 200401);
  EXPECT_EQ(feb.year * 100 + feb.month, 200402);
  EXPECT_EQ(jan.firstHour, Index(31, 22));
  EXPECT_EQ(jan.lastHour, Index(31, 23));
  // 22:05 and 22:06 share this hour. The event at 23:59 is in the last minute of January and must
  // not slip into February.
  EXPECT_EQ(jan.counts[Index(31, 22)], 2u);
  EXPECT_EQ(jan.counts[Index(31, 23)], 1u);
  EXPECT_FALSE(jan.Observed(Index(31, 21)));
  EXPECT_EQ(feb.Days(), 29);
  EXPECT_EQ(feb.firstHour, Index(1, 0));
  EXPECT_EQ(feb.lastHour, Index(29, 5));
  EXPECT_EQ(feb.counts[Index(1, 0)], 2u);
  // No event falls on 15 February, but the hour lies between the first and the last event of the
  // month, so it is observed with a count of 0. Hours outside that span are not observed, which is
  // a different thing from zero.
  EXPECT_TRUE(feb.Observed(Index(15, 12)));
  EXPECT_EQ(feb.counts[Index(15, 12)], 0u);
  EXPECT_FALSE(feb.Observed(Index(29, 6)));
}

TEST(CountEventsByMonth, RefusesNamesThatAreNoCalendarTime) {
  for (const char* name :
       {"29_2_2003_7-0_0", "5_3_2004_24-0_0", "5_3_2004_7-60_0", "5_3_2004_7-0", "junk", ""}) {
    // The valid row comes first, so the throw shows that one bad name refuses the whole table
    // instead of being skipped. The names fail by a leap day in 2003, hour 24, minute 60, a
    // missing last field, and text with no fields at all.
    EXPECT_THROW(CountEventsByMonth(RowsNamed({"5_3_2004_7-0_0", name})), EventTimeError) << name;
  }
}

TEST(RmobDat, OneLinePerObservedHourWithZerosInside) {
  const auto months =
      CountEventsByMonth(RowsNamed({"5_3_2004_7-5_0", "5_3_2004_7-40_0", "5_3_2004_9-10_0"}));
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(RmobDatFileName(months[0]), "RMOB-200403.dat");
  // Lines run from the first to the last hour with an event. Hour 8 had none and still gets its
  // line with 0; hours before 7 and after 9 get no line.
  EXPECT_EQ(RmobDatText(months[0]),
            "2004030507 , 07 , 2\r\n"
            "2004030508 , 08 , 0\r\n"
            "2004030509 , 09 , 1\r\n");
}

TEST(RmobDat, RunsAcrossMidnightInsideTheMonth) {
  const auto months = CountEventsByMonth(RowsNamed({"9_12_2004_23-5_0", "10_12_2004_0-5_0"}));
  EXPECT_EQ(RmobDatText(months.at(0)),
            "2004120923 , 23 , 1\r\n"
            "2004121000 , 00 , 1\r\n");
}

TEST(RmobTxt, DaysOfTheMonthWithUnobservedHoursMarked) {
  // Equal names are counted one by one. 1500 also needs four characters in a cell that is padded
  // to three, so the table must widen rather than cut the number.
  std::vector<std::string> names(1500, "2_2_2004_1-5_0");
  // With this row and the one at 03:05 the observed span is five hours long: 23 on the 1st, then
  // 0, 1, 2 and 3 on the 2nd.
  names.insert(names.begin(), "1_2_2004_23-5_0");
  names.push_back("2_2_2004_3-5_0");
  const auto months = CountEventsByMonth(RowsNamed(names));
  StationInfo station;
  station.values["City"] = "Kazan";
  EXPECT_EQ(RmobTxtFileName("Ivanov_A", months.at(0)), "Ivanov_A_022004rmob.TXT");
  const std::string text = RmobTxtText(months.at(0), "Ivanov_A", station);

  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    // Stops the test if a line lacks its CRLF, the last line included. Going on would be wrong:
    // npos + 2 wraps round to 1 and the loop would start over.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // One header line, 29 days of February 2004, and one line per footer key.
  ASSERT_EQ(lines.size(), 1 + 29 + kRmobFooterKeys.size());
  EXPECT_EQ(lines[0],
            "feb|00h|01h|02h|03h|04h|05h|06h|07h|08h|09h|10h|11h|12h|13h|14h|15h|16h|17h|18h|19h|"
            "20h|21h|22h|23h|");
  std::string day1 = " 01|";
  for (int h = 0; h < 23; ++h) day1 += "???|";
  day1 += "  1|";
  EXPECT_EQ(lines[1], day1);
  std::string day2 = " 02|  0|1500|  0|  1|";
  for (int h = 4; h < 24; ++h) day2 += "???|";
  EXPECT_EQ(lines[2], day2);
  // Days after the last event keep their line too, marked as unobserved.
  EXPECT_EQ(lines[29].substr(0, 8), " 29|???|");
  // The footer starts at 1 + 29 = 30. The observer comes from the argument, the other values from
  // the station; a key without a value still prints its name.
  EXPECT_EQ(lines[30], "[Observer]Ivanov_A");
  EXPECT_EQ(lines[31], "[Country]");
  EXPECT_EQ(lines[32], "[City]Kazan");
  EXPECT_EQ(lines.back(), "[Remarks]");
}

TEST(StationFile, ReadsKnownKeysInAnyCase) {
  StationInfo station;
  std::string error;
  // Mixes CRLF, LF and a last line without any ending. Blank lines and lines starting with # or ;
  // are skipped, and blanks around key and value are dropped. Keys match in any case, but the
  // value is found under the usual spelling.
  ASSERT_TRUE(
      ParseStationFile("# my station\r\n\r\ncountry = Russia\r\n; old\n"
                       "AZIMUT ANTENNA=  45 \nObserver=Ivanov_A",
                       station, &error))
      << error;
  EXPECT_EQ(station.Value("Country"), "Russia");
  EXPECT_EQ(station.Value("Azimut Antenna"), "45");
  EXPECT_EQ(station.Value("Observer"), "Ivanov_A");
  // A key that the file does not set reads as empty text, not as an error.
  EXPECT_EQ(station.Value("City"), "");
}

TEST(StationFile, RefusesWhatItCannotPlaceAndKeepsTheOldValues) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c :
       {Case{"City=Kazan\nCountry Russia\n", "line 2: expected Key = Value"},
        Case{"Citty=Kazan\n", "line 1: unknown key 'Citty'"},
        Case{"City=Казань\n", "line 1: the value of City must be plain ASCII text"},
        Case{"City=a\tb\n", "line 1: the value of City must be plain ASCII text"}}) {
    StationInfo station;
    station.values["City"] = "before";
    std::string error;
    EXPECT_FALSE(ParseStationFile(c.text, station, &error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(station.Value("City"), "before");
  }
}

TEST(ObserverName, OnlyPlainFileNameCharacters) {
  for (const char* good : {"Ivanov_A", "obs-1.x", "A"}) EXPECT_TRUE(IsValidObserverName(good));
  // The name becomes part of the .TXT file name, so separators, a leading dot, blanks and letters
  // outside ASCII are refused. The long run of a's shows that the length is limited as well.
  for (const char* bad : {"", "../x", "a/b", "a\\b", ".hidden", "two words", "Иванов",
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    EXPECT_FALSE(IsValidObserverName(bad)) << bad;
  }
}

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "obs"); }
  test::TempFolder temp_{"sky_exports"};
  // Must stay below temp_: members are initialized in the order of declaration, and this one reads
  // temp_.
  const fs::path dir_ = temp_.path();
};

TEST_F(ExportFilesTest, CsvHasOneRowPerEventAndPathsOnlyOfFilesThatExist) {
  ASSERT_TRUE(WriteFileReplacing(dir_ / "obs" / "5_3_2004_7-9_0.wav", "RIFF"));
  // Only the first row has a matching .wav. The second differs in its last field alone, so it must
  // not borrow the first one's file.
  std::vector<EventRow> rows = {
      {"1", "5_3_2004_7-9_0", " 0.35", "+"},
      {" 2", "5_3_2004_7-9_1", " 12.40", ""},
      {"3,\"x\"", "+5_3_2004_23-59_0", " 1.00", ""},
  };
  // A name that reads as a time but is not of the recorder's form never becomes a path.
  ASSERT_TRUE(WriteFileReplacing(dir_ / "obs" / "+5_3_2004_23-59_0.wav", "RIFF"));
  const std::string wav = (fs::absolute(dir_) / "obs" / "5_3_2004_7-9_0.wav").string();
  // Blanks around cells are trimmed. The time has minute precision, so the first two rows show the
  // same one. A cell with a comma or a quote is quoted and its quotes doubled: 3,"x" becomes
  // "3,""x""".
  EXPECT_EQ(EventsCsv(rows, dir_ / "obs"),
            "number,start_utc,duration_s,audio_file\r\n"
            "1,2004-03-05T07:09Z,0.35," +
                wav +
                "\r\n"
                "2,2004-03-05T07:09Z,12.40,\r\n"
                "\"3,\"\"x\"\"\",2004-03-05T23:59Z,1.00,\r\n");
}

// A crafted table must not put formulas into a spreadsheet: cells that a spreadsheet would
// evaluate get a leading apostrophe (inside the quotes when quoted); plain numbers stay numbers.
TEST_F(ExportFilesTest, CsvCellsThatWouldBeFormulasAreWrittenAsText) {
  const struct {
    std::string cell;
    std::string field;
  } cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "\"'\r=1\""},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"-", "'-"},
      {"-5", "-5"},
      {"+0.35", "+0.35"},
      {"-.5", "-.5"},
      {"12", "12"},
  };
  for (const auto& c : cases) {
    // The cell is used as number and as duration, so both columns are held to the same rule. A
    // lone "-" is no number and gets the apostrophe, while "-.5" is one and stays.
    const std::vector<EventRow> rows = {{c.cell, "5_3_2004_7-9_0", c.cell, ""}};
    EXPECT_EQ(EventsCsv(rows, dir_ / "obs"), "number,start_utc,duration_s,audio_file\r\n" +
                                                 c.field + ",2004-03-05T07:09Z," + c.field +
                                                 ",\r\n")
        << c.cell;
  }
}

TEST_F(ExportFilesTest, CsvWithoutAudioFolderHasEmptyPaths) {
  // The folder was never created; that is no error, it only leaves the path empty.
  EXPECT_EQ(EventsCsv(RowsNamed({"5_3_2004_7-9_0"}), dir_ / "nothing"),
            "number,start_utc,duration_s,audio_file\r\n1,2004-03-05T07:09Z,0.35,\r\n");
}

TEST_F(ExportFilesTest, BuildsOneFileOfEachKindPerMonthAndNeverOverwritesUnasked) {
  ExportRequest request;
  request.rmobDat = request.rmobTxt = request.csv = true;
  request.observer = "Ivanov_A";
  request.tablePath = dir_ / "obs.evt";
  request.outDir = dir_;
  const auto rows = RowsNamed({"31_1_2004_23-5_0", "1_2_2004_0-5_0"});
  const auto files = BuildExports(rows, request);
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.path.filename().string());
  // Months in order, the .dat before the .TXT in each, then a single CSV for the whole table,
  // named after it.
  EXPECT_EQ(names,
            (std::vector<std::string>{"RMOB-200401.dat", "Ivanov_A_012004rmob.TXT",
                                      "RMOB-200402.dat", "Ivanov_A_022004rmob.TXT", "obs.csv"}));

  // This is the third of the five files. A writer that checked each target just before writing it
  // would already have left the January files behind.
  ASSERT_TRUE(WriteFileReplacing(dir_ / "RMOB-200402.dat", "earlier export"));
  std::vector<fs::path> written;
  std::string error;
  EXPECT_FALSE(WriteExports(files, false, written, &error));
  EXPECT_EQ(error, (dir_ / "RMOB-200402.dat").string() + " exists already; nothing was written");
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(fs::exists(dir_ / "RMOB-200401.dat"));

  // Even when replacing is allowed, a write-protected target refuses the whole export.
  fs::permissions(dir_ / "RMOB-200402.dat", fs::perms::owner_read);
  EXPECT_FALSE(WriteExports(files, true, written, &error));
  EXPECT_EQ(error, (dir_ / "RMOB-200402.dat").string() +
                       ": write-protected (mode 0400); nothing was written");
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(fs::exists(dir_ / "RMOB-200401.dat"));
  // Write permission is given back so that the next call can succeed with the same file list.
  fs::permissions(dir_ / "RMOB-200402.dat", fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(WriteExports(files, true, written, &error)) << error;
  EXPECT_EQ(written.size(), files.size());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir_ / "RMOB-200402.dat", bytes));
  EXPECT_EQ(bytes, "2004020100 , 00 , 1\r\n");
}

}  // namespace
}  // namespace sky
