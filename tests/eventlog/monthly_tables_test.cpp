// A station folder's tables, one a UTC month: begun when missing, settled from their journals
// once the month changes, appended to when they exist, never dropped when a write fails, set
// aside when damaged, held in memory when they cannot be entered, claimed while used.
#include "eventlog/monthly_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/leftover_files.h"
#include "eventlog/table_test_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class MonthlyTablesTest : public TableDirTest {
 protected:
  MonthlyTables Tables(EventLog& log) {
    return MonthlyTables(log, dir_,
                         {[this](const std::string& name) { begun_.push_back(name); },
                          [this](const std::string& text) { notices_.push_back(text); },
                          [this](const std::string& text) { problems_.push_back(text); },
                          [this](const std::string& text) { problems_.push_back(text); }});
  }
  // The names in a table file as another program would read them.
  std::vector<std::string> NamesIn(const fs::path& path) {
    EventLog other(dir_);
    EXPECT_TRUE(other.LoadTable(path).ok()) << path;
    std::vector<std::string> names;
    for (int r = 1; r <= other.Table().EventCount(); ++r) {
      names.emplace_back(other.Table().Cell(r, kNameColumn));
    }
    return names;
  }
  static void Add(EventLog& log, const std::string& name) {
    log.Table().AppendEventRow(name, " 0.50", std::string("+"));
  }

  // The tables left behind, written as the main thread writes them.
  void SettleLeft(MonthlyTables& tables) {
    for (const fs::path& table : tables.TakeLeftTables()) {
      const SettledTable settled = SettleTable(dir_, table);
      EXPECT_TRUE(settled.ok) << settled.error;
    }
  }
  std::vector<std::string> JournalNames(const fs::path& table) {
    std::vector<EventRow> rows;
    EXPECT_TRUE(ReadRowJournal(RowJournalPath(table), rows));
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row[kNameColumn]);
    return names;
  }

  std::vector<std::string> begun_, notices_, problems_;
};

TEST_F(MonthlyTablesTest, MovesToTheNextMonthSettlingTheOldAndAppendsToAMonthThatExists) {
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_EQ(log.Identity().TablePath(), dir_ / "2026-12.evt");
  EXPECT_EQ(log.Identity().AudioFolder, dir_ / "2026-12");
  EXPECT_TRUE(fs::is_directory(dir_ / "2026-12"));
  Add(log, "31_12_2026_23-58_0");
  Add(log, "31_12_2026_23-59_0");
  ASSERT_TRUE(tables.Enter(2026, 12));  // the same month: nothing happens
  EXPECT_FALSE(fs::exists(dir_ / "2026-12.evt"));
  // Each row is on the disk as it comes.
  EXPECT_EQ(JournalNames(dir_ / "2026-12.evt"),
            (std::vector<std::string>{"31_12_2026_23-58_0", "31_12_2026_23-59_0"}));

  // The month left is not written on the recorder's side, but settled afterwards.
  ASSERT_TRUE(tables.Enter(2027, 1));
  EXPECT_FALSE(fs::exists(dir_ / "2026-12.evt"));
  SettleLeft(tables);
  EXPECT_EQ(NamesIn(dir_ / "2026-12.evt"),
            (std::vector<std::string>{"31_12_2026_23-58_0", "31_12_2026_23-59_0"}));
  EXPECT_FALSE(fs::exists(RowJournalPath(dir_ / "2026-12.evt")));
  EXPECT_EQ(log.Identity().TablePath(), dir_ / "2027-01.evt");
  EXPECT_EQ(log.Table().EventCount(), 0);
  Add(log, "1_1_2027_0-0_0");

  // A clock set back goes back to its month's table, which is appended to; the month it left
  // has its row in its journal until it is settled.
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_EQ(JournalNames(dir_ / "2027-01.evt"), (std::vector<std::string>{"1_1_2027_0-0_0"}));
  EXPECT_EQ(log.Table().EventCount(), 2);
  std::vector<std::string> problems;
  EXPECT_TRUE(tables.Finish(&problems));
  EXPECT_EQ(NamesIn(dir_ / "2027-01.evt"), (std::vector<std::string>{"1_1_2027_0-0_0"}));
  EXPECT_EQ(begun_, (std::vector<std::string>{"2027-01.evt", "2026-12.evt"}));
  EXPECT_TRUE(problems_.empty());
}

TEST_F(MonthlyTablesTest, RowsOfAKilledRecordingAreTakenBackFromTheJournal) {
  {
    EventLog log(dir_);
    MonthlyTables tables = Tables(log);
    ASSERT_TRUE(tables.Enter(2026, 11));
    Add(log, "30_11_2026_23-58_0");
    ASSERT_TRUE(tables.Enter(2026, 12));
    Add(log, "1_12_2026_0-0_0");
    Add(log, "1_12_2026_0-1_0");
    // Killed here: nothing was written but the journals (and a file in the middle of a write).
    Put("2026-11/" + EventPartName(7), "half an event");
  }
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  EXPECT_TRUE(tables.SettleOtherMonths(2026, 12).empty());
  EXPECT_EQ(NamesIn(dir_ / "2026-11.evt"), (std::vector<std::string>{"30_11_2026_23-58_0"}));
  EXPECT_FALSE(fs::exists(dir_ / "2026-11" / EventPartName(7)));
  ASSERT_TRUE(tables.Enter(2026, 12));
  ASSERT_EQ(log.Table().EventCount(), 2);
  EXPECT_EQ(log.Table().Cell(2, kNameColumn), "1_12_2026_0-1_0");
  EXPECT_EQ(log.Table().Cell(2, kNumberColumn), "2");
  Add(log, "1_12_2026_0-2_0");
  EXPECT_TRUE(tables.Finish(nullptr));
  EXPECT_EQ(NamesIn(dir_ / "2026-12.evt"),
            (std::vector<std::string>{"1_12_2026_0-0_0", "1_12_2026_0-1_0", "1_12_2026_0-2_0"}));
  EXPECT_FALSE(fs::exists(RowJournalPath(dir_ / "2026-12.evt")));
}

TEST_F(MonthlyTablesTest, AnOldTableThatCannotBeWrittenKeepsItsRowsInItsJournal) {
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  ASSERT_TRUE(tables.Enter(2026, 11));
  Add(log, "30_11_2026_23-59_0");
  // A folder in the table file's place makes the write fail.
  Put("2026-11.evt/keep", "x");
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_EQ(log.Identity().TablePath(), dir_ / "2026-12.evt");
  for (const fs::path& table : tables.TakeLeftTables()) {
    const SettledTable settled = SettleTable(dir_, table);
    EXPECT_FALSE(settled.ok);
    EXPECT_NE(settled.error.find("2026-11.evt"), std::string::npos) << settled.error;
  }
  EXPECT_EQ(JournalNames(dir_ / "2026-11.evt"), (std::vector<std::string>{"30_11_2026_23-59_0"}));

  fs::remove_all(dir_ / "2026-11.evt");
  EXPECT_TRUE(tables.SettleOtherMonths(2026, 12).empty());
  EXPECT_EQ(NamesIn(dir_ / "2026-11.evt"), (std::vector<std::string>{"30_11_2026_23-59_0"}));
  EXPECT_EQ(begun_, (std::vector<std::string>{"2026-12.evt"}));
}

TEST_F(MonthlyTablesTest, AMonthThatCannotBeEnteredHoldsItsRowsOutOfTheOldTable) {
  EventLog first(dir_), second(dir_);
  MonthlyTables a = Tables(first);
  MonthlyTables b = Tables(second);
  ASSERT_TRUE(a.Enter(2026, 12));
  Add(first, "31_12_2026_23-59_0");
  std::string error;
  EXPECT_FALSE(b.Enter(2026, 12, &error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(b.Enter(2027, 1));
  Add(second, "1_1_2027_0-0_0");
  // The first recorder follows into the month the second holds: its event of that month stays
  // out of December's table, held until it can be written, and is said once.
  problems_.clear();
  EXPECT_FALSE(a.Enter(2027, 1, &error));
  EXPECT_FALSE(a.Enter(2027, 1));
  EXPECT_EQ(first.Identity().TablePath(), dir_ / "2027-01.evt");
  Add(first, "1_1_2027_0-0_1");
  EXPECT_EQ(a.HeldRows(), 1);
  EXPECT_EQ(problems_.size(), 1u);
  std::vector<std::string> problems;
  EXPECT_FALSE(a.Finish(&problems));
  EXPECT_EQ(NamesIn(dir_ / "2026-12.evt"), (std::vector<std::string>{"31_12_2026_23-59_0"}));
  EXPECT_EQ(NamesIn(dir_ / "2027-01.evt.held"), (std::vector<std::string>{"1_1_2027_0-0_1"}));
  EXPECT_TRUE(b.Finish(nullptr));
  EXPECT_EQ(NamesIn(dir_ / "2027-01.evt"), (std::vector<std::string>{"1_1_2027_0-0_0"}));
}

TEST_F(MonthlyTablesTest, AMonthWhoseFolderCannotBeMadeIsEnteredOnceItCanBe) {
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  ASSERT_TRUE(tables.Enter(2026, 11));
  Add(log, "30_11_2026_23-59_0");
  Put("2026-12", "a file where the audio folder goes");
  EXPECT_FALSE(tables.Enter(2026, 12));
  Add(log, "1_12_2026_0-0_0");
  EXPECT_FALSE(tables.Enter(2026, 12));
  Add(log, "1_12_2026_0-1_0");
  EXPECT_EQ(problems_.size(), 1u);
  fs::remove(dir_ / "2026-12");
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_TRUE(tables.Finish(nullptr));
  EXPECT_EQ(NamesIn(dir_ / "2026-11.evt"), (std::vector<std::string>{"30_11_2026_23-59_0"}));
  EXPECT_EQ(NamesIn(dir_ / "2026-12.evt"),
            (std::vector<std::string>{"1_12_2026_0-0_0", "1_12_2026_0-1_0"}));
}

TEST_F(MonthlyTablesTest, ADamagedMonthTableIsSetAsideAndTheMonthBegunAfresh) {
  const std::string damaged("\x05\x00\x00\x00\x02 1", 7);  // ends inside a record
  Put("2026-12.evt", damaged);
  Put("2026-12.evt.damaged", "an earlier one");
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_FALSE(fs::exists(dir_ / "noname"));
  EXPECT_EQ(Read(dir_ / "2026-12.evt.damaged-2"), damaged);
  EXPECT_EQ(Read(dir_ / "2026-12.evt.damaged"), "an earlier one");
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_NE(problems_[0].find("2026-12.evt.damaged-2"), std::string::npos) << problems_[0];
  Add(log, "1_12_2026_0-0_0");
  std::vector<std::string> problems;
  EXPECT_FALSE(tables.Finish(&problems)) << "the run says that a table was set aside";
  EXPECT_EQ(NamesIn(dir_ / "2026-12.evt"), (std::vector<std::string>{"1_12_2026_0-0_0"}));
}

}  // namespace
}  // namespace sky
