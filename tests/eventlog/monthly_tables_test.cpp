// A station folder's tables, one a UTC month: begun when missing, written when the month
// changes, appended to when they exist, never dropped when a write fails, claimed while used.
#include "eventlog/monthly_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventlog/table_test_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class MonthlyTablesTest : public TableDirTest {
 protected:
  MonthlyTables Tables(EventLog& log) {
    return MonthlyTables(log, dir_,
                         {[this](const std::string& name) { begun_.push_back(name); },
                          [this](const std::string& text) { notices_.push_back(text); }});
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

  std::vector<std::string> begun_, notices_;
};

TEST_F(MonthlyTablesTest, MovesToTheNextMonthWritingTheOldAndAppendsToAMonthThatExists) {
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

  ASSERT_TRUE(tables.Enter(2027, 1));
  EXPECT_EQ(NamesIn(dir_ / "2026-12.evt"),
            (std::vector<std::string>{"31_12_2026_23-58_0", "31_12_2026_23-59_0"}));
  EXPECT_EQ(log.Identity().TablePath(), dir_ / "2027-01.evt");
  EXPECT_EQ(log.Table().EventCount(), 0);
  Add(log, "1_1_2027_0-0_0");

  // A clock set back goes back to its month's table, which is appended to.
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_EQ(NamesIn(dir_ / "2027-01.evt"), (std::vector<std::string>{"1_1_2027_0-0_0"}));
  EXPECT_EQ(log.Table().EventCount(), 2);
  EXPECT_EQ(begun_, (std::vector<std::string>{"2027-01.evt", "2026-12.evt"}));
}

TEST_F(MonthlyTablesTest, AnOldTableThatCannotBeWrittenStaysCurrentUntilItCanBe) {
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  ASSERT_TRUE(tables.Enter(2026, 11));
  Add(log, "30_11_2026_23-59_0");
  // A folder in the table file's place makes the write fail.
  Put("2026-11.evt/keep", "x");
  std::string error;
  EXPECT_FALSE(tables.Enter(2026, 12, &error));
  EXPECT_NE(error.find("2026-11.evt"), std::string::npos) << error;
  EXPECT_EQ(log.Identity().TablePath(), dir_ / "2026-11.evt");
  EXPECT_EQ(log.Table().EventCount(), 1);
  EXPECT_FALSE(fs::exists(dir_ / "2026-12"));

  fs::remove_all(dir_ / "2026-11.evt");
  ASSERT_TRUE(tables.Enter(2026, 12));
  EXPECT_EQ(NamesIn(dir_ / "2026-11.evt"), (std::vector<std::string>{"30_11_2026_23-59_0"}));
  EXPECT_EQ(begun_, (std::vector<std::string>{"2026-12.evt"}));
}

TEST_F(MonthlyTablesTest, AMonthThatAnotherRecorderHoldsIsRefused) {
  EventLog first(dir_), second(dir_);
  MonthlyTables a = Tables(first);
  MonthlyTables b = Tables(second);
  ASSERT_TRUE(a.Enter(2026, 12));
  std::string error;
  EXPECT_FALSE(b.Enter(2026, 12, &error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(b.Enter(2027, 1));
  // The first recorder cannot follow into a month the second holds; it keeps its own.
  EXPECT_FALSE(a.Enter(2027, 1));
  EXPECT_EQ(first.Identity().TablePath(), dir_ / "2026-12.evt");
}

TEST_F(MonthlyTablesTest, ADamagedMonthTableIsRefusedAndLeavesNoUnnamedFolder) {
  Put("2026-12.evt", std::string("\x05\x00\x00\x00\x02 1", 7));  // ends inside a record
  EventLog log(dir_);
  MonthlyTables tables = Tables(log);
  std::string error;
  EXPECT_FALSE(tables.Enter(2026, 12, &error));
  EXPECT_NE(error.find("2026-12.evt"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "noname"));
  EXPECT_EQ(Read(dir_ / "2026-12.evt").size(), 7u);
}

}  // namespace
}  // namespace sky
