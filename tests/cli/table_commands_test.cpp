// report and export end to end, run as a station would run them: the files they write and list,
// and for tables, options and folders they must refuse a message naming what is wrong, with no
// file in the folder added or changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/safe_file.h"
#include "statistics/observation_report.h"
#include "support/files.h"
#include "support/process.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::RowsNamed;

// Gives each test a temporary folder of its own holding obs.evt, a valid table of three rows. Cli
// runs the program in that folder, so a bare name such as good.evt in the arguments means a file
// there. Tests that expect a refusal take FolderContents before the run and compare it afterwards,
// while tests that expect output read the written files back with Read.
class TableCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "obs");
    // Two events fall in hours 22 and 23 of 31 January 2004 and one in hour 1 of 1 February, so an
    // export by month has to make two sets of files.
    rows_ = RowsNamed({"31_1_2004_22-5_0", "31_1_2004_23-5_0", "1_2_2004_1-5_0"});
    Write(dir_ / "obs.evt", test::TableFileBytes(rows_));
  }
  void Write(const fs::path& path, const std::string& bytes) {
    // ASSERT needs a function returning void and leaves only this helper: a test body that calls
    // it goes on after a failed write, with the failure recorded.
    ASSERT_TRUE(WriteFileReplacing(path, bytes));
  }
  std::string Read(const fs::path& path) {
    std::string bytes;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // form.
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
  }
  // Every file of the folder and its subfolders with its bytes.
  std::map<std::string, std::string> FolderContents() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      // Folders get an entry too, so an empty folder left behind by a refused run also makes the
      // maps differ. Relative paths as keys in a sorted map make the comparison independent of the
      // order in which the folder is walked.
      files[fs::relative(entry.path(), dir_).string()] =
          entry.is_regular_file() ? test::ReadFileBytes(entry.path()) : "(folder)";
    }
    return files;
  }
  // The quotes keep the path one argument; the path itself must hold no single quote.
  std::string Q(const fs::path& path) { return "'" + path.string() + "'"; }
  test::ProcessResult Cli(const std::string& arguments) { return test::RunCli(dir_, arguments); }

  test::TempFolder temp_{"sky_table_commands"};
  // Must stay below temp_: members are initialised in the order of declaration, and this one reads
  // temp_.
  const fs::path dir_ = temp_.path();
  std::vector<EventRow> rows_;
};

TEST_F(TableCommands, ReportIsWrittenBesideTheTableAndSaysWhere) {
  const auto run = Cli("report " + Q(dir_ / "obs.evt"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Отчет о наблюдениях сохранен в файле obs.rep\n" + (dir_ / "obs.rep").string() + "\n");
  // The expected bytes come from the report builder itself, given the table's bare name, so this
  // checks what the command passes on and saves, not the report's layout.
  EXPECT_EQ(Read(dir_ / "obs.rep"), BuildObservationReport(rows_, "obs.evt").bytes);
}

TEST_F(TableCommands, DamagedOrEmptyTablesAreRefusedWithoutLeavingFiles) {
  struct Case {
    const char* what;
    std::string image;
    const char* message;
  };
  const std::string good = test::TableFileBytes(rows_);
  // The first image loses its last two bytes, the second is nothing but a zero count of four
  // bytes, and the third, at two bytes, is shorter than such a count.
  for (const Case& c :
       {Case{"cut inside a record", good.substr(0, good.size() - 2), "Невозможно открыть файл"},
        Case{"count 0", std::string(4, '\0'), "Количество записей в файле - 0"},
        Case{"too short", "ab", "Невозможно открыть файл"}}) {
    Write(dir_ / "bad.evt", c.image);
    // Taken after bad.evt is written and again for each image, so the damaged table itself must
    // also stay as it was.
    const auto before = FolderContents();
    // Export is asked for two kinds of file, so one written before the refusal would show up as a
    // leftover.
    for (const char* command : {"report ", "export --csv --rmob-dat "}) {
      const auto run = Cli(command + Q(dir_ / "bad.evt"));
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
      EXPECT_EQ(FolderContents(), before) << c.what << ": " << command;
    }
  }
}

TEST_F(TableCommands, ExportWritesTheAskedFilesAndListsThem) {
  Write(dir_ / "station.ini", "Observer = Ivanov_A\nCity = Kazan\n");
  fs::create_directories(dir_ / "out");
  const auto run = Cli("export --rmob-dat --rmob-txt --csv " + Q(dir_ / "obs.evt") + " --station " +
                       Q(dir_ / "station.ini") + " --out " + Q(dir_ / "out"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const fs::path out = dir_ / "out";
  // The list goes month by month, the .dat before the .TXT in each, and ends with the one CSV that
  // covers the whole table. The observer's name from station.ini starts the .TXT names.
  EXPECT_EQ(run.out, (out / "RMOB-200401.dat").string() + "\n" +
                         (out / "Ivanov_A_012004rmob.TXT").string() + "\n" +
                         (out / "RMOB-200402.dat").string() + "\n" +
                         (out / "Ivanov_A_022004rmob.TXT").string() + "\n" +
                         (out / "obs.csv").string() + "\n");
  // A line holds the date with the hour, the hour again and the number of events: the row of 22:05
  // on 31 January gives 2004013122 , 22 , 1.
  EXPECT_EQ(Read(out / "RMOB-200401.dat"), "2004013122 , 22 , 1\r\n2004013123 , 23 , 1\r\n");
  EXPECT_EQ(Read(out / "RMOB-200402.dat"), "2004020101 , 01 , 1\r\n");
  EXPECT_NE(Read(out / "Ivanov_A_022004rmob.TXT").find("\r\n[City]Kazan\r\n"), std::string::npos);
  // 41 characters are the header's 38, its line end of two and the first digit of row 1.
  EXPECT_EQ(Read(out / "obs.csv").substr(0, 41), "number,start_utc,duration_s,audio_file\r\n1");
}

TEST_F(TableCommands, ExportGoesIntoTheTablesFolderAndReplacesOnlyWithForce) {
  const std::string table = Q(dir_ / "obs.evt");
  // Without --out the files land beside the table. This first run creates them, so the next one
  // meets names already taken.
  ASSERT_EQ(Cli("export --rmob-dat " + table).status, 0);
  // Contents no export would produce, to tell a file left alone from one written again.
  Write(dir_ / "RMOB-200401.dat", "kept");
  const auto refused = Cli("export --rmob-dat " + table);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("exists already; nothing was written"), std::string::npos);
  EXPECT_EQ(Read(dir_ / "RMOB-200401.dat"), "kept");
  EXPECT_EQ(Cli("export --rmob-dat --force " + table).status, 0);
  EXPECT_EQ(Read(dir_ / "RMOB-200401.dat"), "2004013122 , 22 , 1\r\n2004013123 , 23 , 1\r\n");
}

TEST_F(TableCommands, ReportEndsAtARowThatIsNoEventNameAndSaysWhatItHolds) {
  // The hour 22 has begun when the bad row comes: only the finished hour 21 is in the report.
  Write(dir_ / "cut.evt",
        test::TableFileBytes(RowsNamed({"14_12_2026_21-59_0", "14_12_2026_22-0_0",
                                        "14_12_2026_22-5_0", "bogus", "14_12_2026_23-0_0"})));
  const auto run = Cli("report cut.evt");
  // The run fails although it leaves a report, unlike a table that cannot be opened, which leaves
  // none.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("'bogus' is not a valid integer value"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("holds only the hours finished before that row"), std::string::npos)
      << run.err;
  const std::string report = Read(dir_ / "cut.rep");
  EXPECT_NE(report.find("|      21.00-22.00        |           1             |\r\n"),
            std::string::npos);
  // Rows of 22:00 and 22:05 were read before the bad one, yet their hour must get no line.
  EXPECT_EQ(report.find("22.00-23.00"), std::string::npos);
}

TEST_F(TableCommands, RefusalsNameTheCauseAndChangeNothing) {
  Write(dir_ / "station.ini", "Citty = Kazan\n");
  // The second name has the right form but 31 February is no date. The valid first row must not
  // lead to a file either.
  Write(dir_ / "junk.evt",
        test::TableFileBytes(RowsNamed({"31_1_2004_22-5_0", "31_2_2004_22-5_0"})));
  Write(dir_ / "good.evt", test::TableFileBytes(RowsNamed({"14_12_2026_21-59_0"})));
  // Takes the name that export --csv good.evt would write to.
  Write(dir_ / "good.csv", "an earlier export");
  // The impossible date is in the second row, so the message has to count to event 2.
  Write(dir_ / "feb.evt",
        test::TableFileBytes(RowsNamed({"14_12_2026_21-59_0", "31_2_2026_10-0_0"})));
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  const std::string table = Q(dir_ / "obs.evt");
  // Status 2 is for command lines that are wrong in themselves, and these come first; status 1 is
  // for well-formed ones that fail on a file, a folder or a name. The observer's name becomes part
  // of a file name, hence the case with ../up.
  const std::vector<Case> cases = {
      {"report ''", 2, "no table file given"},
      {"report", 2, "no table file given"},
      {"report --table " + table, 2, "unknown option --table"},
      {"report " + table + " " + table, 2, "one table file only"},
      {"export --csv ''", 2, "no table file"},
      {"export " + table, 2, "choose at least one of"},
      {"export --csv", 2, "no table file given"},
      {"export --csv " + table + " " + table, 2, "one table file only"},
      {"export --csv " + table + " --out", 2, "missing value: --out"},
      {"report missing.evt", 1, "missing.evt"},
      {"export --csv good.evt", 1, "good.csv exists already"},
      {"export --rmob-txt " + table, 1, "needs an observer name"},
      {"export --rmob-txt " + table + " --observer ../up", 1, "observer name '../up'"},
      {"export --rmob-txt " + table + " --observer A --station " + Q(dir_ / "station.ini"), 1,
       "line 1: unknown key 'Citty'"},
      {"export --csv " + table + " --out " + Q(dir_ / "missing"), 1, "missing is not a folder"},
      {"export --rmob-dat --out nowhere good.evt", 1, "nowhere"},
      {"export --csv --rmob-dat " + Q(dir_ / "junk.evt"), 1,
       "Invalid argument to date encode; nothing was written"},
      // The event whose start cannot be a date is named, so it can be found in a long table.
      {"export --rmob-dat feb.evt", 1, "event 2 '31_2_2026_10-0_0'"},
  };
  // One snapshot serves all the cases, since none may change the folder. A case that did would
  // make the later ones fail as well, so look at the first failure.
  const auto before = FolderContents();
  for (const Case& c : cases) {
    const auto run = Cli(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    // Standard output lists written files, so a refused run must leave it empty.
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(FolderContents(), before) << c.arguments;
  }
}

}  // namespace
}  // namespace sky
