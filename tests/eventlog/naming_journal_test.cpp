// The announcements of event files about to take their names: written only where rows are
// journalled, forgotten once the rows are, and at the next start turned into journal rows for
// the announced files that got their names, found by identity, never by a path from the file.
#include "eventlog/naming_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventlog/row_journal.h"
#include "eventlog/table_test_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

using NamingJournalTest = TableDirTest;

std::vector<std::string> JournalNames(const fs::path& table) {
  std::vector<EventRow> rows;
  EXPECT_TRUE(ReadRowJournal(RowJournalPath(table), rows));
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row[kNameColumn] + "/" + row[kDurationColumn]);
  return names;
}

TEST_F(NamingJournalTest, AnnouncementsAreWrittenWhereRowsAreJournalledAndGoOnceSettled) {
  const fs::path table = dir_ / "t.evt";
  const fs::path part = Put("t/a.part", "RIFF");
  {
    NamingJournal naming;
    EXPECT_FALSE(naming.Announce(table, part, "1_12_2026_0-0", 0, " 0.35"));
    EXPECT_FALSE(fs::exists(NamingJournalPath(table))) << "no journal, no announcement";
    Put("t.evt.skyecholog-rows", "");
    ASSERT_TRUE(naming.Announce(table, part, "1_12_2026_0-0", 3, " 0.35"));
    std::vector<AnnouncedFile> files;
    ASSERT_TRUE(ReadNamingJournal(NamingJournalPath(table), files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].baseName, "1_12_2026_0-0");
    EXPECT_EQ(files[0].firstOrdinal, 3);
    EXPECT_EQ(files[0].durationText, " 0.35");
    EXPECT_NE(files[0].inode, 0u);
    naming.Settle();
    ASSERT_TRUE(ReadNamingJournal(NamingJournalPath(table), files));
    EXPECT_TRUE(files.empty());
  }
  EXPECT_FALSE(fs::exists(NamingJournalPath(table))) << "a settled journal goes";
  {
    NamingJournal killed;
    ASSERT_TRUE(killed.Announce(table, part, "1_12_2026_0-0", 0, " 0.35"));
  }
  EXPECT_TRUE(fs::exists(NamingJournalPath(table))) << "an unsettled one stays for the next start";
  std::string name;
  EXPECT_TRUE(IsNamingJournalName("2026-12.evt.skyecholog-naming", &name));
  EXPECT_EQ(name, "2026-12.evt");
  EXPECT_FALSE(IsNamingJournalName("2026-12.evt.skyecholog-rows"));
}

// What a kill left, and which rows the next start journals for it.
struct LeftCase {
  const char* what;
  bool named;  // the file got its name before the kill
  bool alreadyInJournal;
  bool cutShort;  // the announcement's line was cut by the kill
  std::vector<std::string> rows;
};

TEST_F(NamingJournalTest, TheNextStartJournalsTheRowsOfTheAnnouncedFilesThatGotTheirNames) {
  const LeftCase cases[] = {
      {"named", true, false, false, {"1_12_2026_0-0_1/ 0.35"}},
      {"killed before the name", false, false, false, {}},
      {"row already journalled", true, true, false, {"1_12_2026_0-0_1/ 0.35"}},
      {"announcement cut short", true, false, true, {}},
  };
  for (const LeftCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "t");
    const fs::path table = dir_ / "t.evt";
    // An earlier event of the minute took ordinal 0, so the announced file went on to 1.
    Put("t/1_12_2026_0-0_0.wav", "RIFF earlier");
    const fs::path part = Put("t/b.part", "RIFF this one");
    Put("t.evt.skyecholog-rows", "");
    if (c.alreadyInJournal) {
      ASSERT_TRUE(AppendRowJournal(RowJournalPath(table), {{"", "1_12_2026_0-0_1", " 0.35", ""}}));
    }
    {
      NamingJournal killed;
      ASSERT_TRUE(killed.Announce(table, part, "1_12_2026_0-0", 0, " 0.35"));
    }
    if (c.cutShort) {
      const std::string line = Read(NamingJournalPath(table));
      Put("t.evt.skyecholog-naming", line.substr(0, line.size() - 3));
    }
    if (c.named) fs::create_hard_link(part, dir_ / "t/1_12_2026_0-0_1.wav");
    fs::remove(part);
    // A file that was never announced, with the same base, is not taken for it.
    Put("t/1_12_2026_0-0_2.wav", "RIFF another");

    EXPECT_EQ(JournalAnnouncedFiles(table, dir_ / "t"),
              static_cast<int>(c.rows.size()) - (c.alreadyInJournal ? 1 : 0));
    EXPECT_EQ(JournalNames(table), c.rows);
    EXPECT_FALSE(fs::exists(NamingJournalPath(table)));
  }
}

TEST_F(NamingJournalTest, TakingBackTheJournalGivesTheAnnouncedFileItsRow) {
  const fs::path table = dir_ / "t.evt";
  EventLog log(dir_);
  TableIdentity identity = log.Identity();
  identity.TableDir = dir_;
  identity.TableFileName = "t.evt";
  identity.AudioFolder = dir_ / "t";
  log.SetIdentity(identity);
  Put("t.evt.skyecholog-rows", "");
  const fs::path part = Put("t/c.part", "RIFF");
  {
    NamingJournal killed;
    ASSERT_TRUE(killed.Announce(table, part, "1_12_2026_0-0", 0, " 1.20"));
  }
  fs::create_hard_link(part, dir_ / "t/1_12_2026_0-0_0.wav");
  EXPECT_EQ(TakeBackJournalRows(log), 1);
  ASSERT_EQ(log.Table().EventCount(), 1);
  EXPECT_EQ(log.Table().Row(1), (EventRow{"1", "1_12_2026_0-0_0", " 1.20", " +"}));
  EXPECT_FALSE(fs::exists(NamingJournalPath(table)));
}

}  // namespace
}  // namespace sky
