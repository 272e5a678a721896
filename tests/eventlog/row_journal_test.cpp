// The journal of a table's rows: every inserted row on the disk at once, read back in order
// without a record cut short by a kill, the rows a save took dropped, and the rows a table lacks
// taken back into it.
#include "eventlog/row_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventlog/table_test_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

using RowJournalTest = TableDirTest;

// Reads the file itself, not the table, so a caller can compare what has reached the disk while
// the journal is still open. A failed read marks the test as failed but does not end it.
std::vector<std::string> Names(const fs::path& journal) {
  std::vector<EventRow> rows;
  EXPECT_TRUE(ReadRowJournal(journal, rows));
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row[kNameColumn]);
  return names;
}

TEST_F(RowJournalTest, EveryRowIsInTheJournalAsItComesAndACutRecordIsLeftOut) {
  const fs::path table = dir_ / "t.evt";
  EventLog log(dir_);
  {
    auto journal = RowJournal::Open(log.Table(), table, {});
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->Path(), dir_ / "t.evt.skyecholog-rows");
    log.Table().AppendEventRow("1_12_2026_0-0_0", " 0.35", std::nullopt);
    log.Table().AppendEventRow("1_12_2026_0-0_1", " Ночь", std::nullopt);
    // The journal is still open here: both rows must already be in the file, not written when it
    // closes.
    EXPECT_EQ(Names(journal->Path()),
              (std::vector<std::string>{"1_12_2026_0-0_0", "1_12_2026_0-0_1"}));
  }
  // The journal object is gone, yet its file stays because it holds two rows.
  std::string bytes = Read(RowJournalPath(table));
  // A kill in the middle of the next record's write.
  Put("t.evt.skyecholog-rows", bytes + std::string("\x01"
                                                   "3\x0f"
                                                   "1_12_2026",
                                                   12));
  // The unfinished tail does not make the read fail: it succeeds and returns the two whole records
  // before it.
  std::vector<EventRow> rows;
  ASSERT_TRUE(ReadRowJournal(RowJournalPath(table), rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (EventRow{"2", "1_12_2026_0-0_1", " Ночь", ""}));
  std::string name;
  EXPECT_TRUE(IsRowJournalName("2026-12.evt.skyecholog-rows", &name));
  EXPECT_EQ(name, "2026-12.evt");
  EXPECT_FALSE(IsRowJournalName("2026-12.evt", nullptr));
}

TEST_F(RowJournalTest, TheRowsASaveTookAreDroppedAndAnEmptyJournalGoes) {
  const fs::path table = dir_ / "t.evt";
  EventLog log(dir_);
  {
    auto journal = RowJournal::Open(log.Table(), table, {});
    ASSERT_NE(journal, nullptr);
    log.Table().AppendEventRow("1_12_2026_0-0_0", " 0.35", std::nullopt);
    // The size taken between two appends marks what a save has seen: dropping up to it removes row
    // 0-0_0 and keeps 0-0_1, which came later.
    const uint64_t saved = journal->Size();
    log.Table().AppendEventRow("1_12_2026_0-0_1", " 0.35", std::nullopt);
    ASSERT_TRUE(journal->DropFirst(saved));
    EXPECT_EQ(Names(journal->Path()), (std::vector<std::string>{"1_12_2026_0-0_1"}));
    // An append after the drop must land behind the row that was kept.
    log.Table().AppendEventRow("1_12_2026_0-0_2", " 0.35", std::nullopt);
    EXPECT_EQ(Names(journal->Path()),
              (std::vector<std::string>{"1_12_2026_0-0_1", "1_12_2026_0-0_2"}));
    journal->Remove();
    EXPECT_FALSE(fs::exists(journal->Path()));
  }
  {
    // The table still holds three rows, but they came before this journal was opened, so it has
    // none of its own when it closes.
    auto unused = RowJournal::Open(log.Table(), table, {});
    ASSERT_NE(unused, nullptr);
    EXPECT_TRUE(fs::exists(RowJournalPath(table)));
  }
  EXPECT_FALSE(fs::exists(RowJournalPath(table))) << "a journal without rows keeps nothing";
}

TEST_F(RowJournalTest, TheRowsTheTableLacksAreTakenBackInTheirOrder) {
  const fs::path table = dir_ / "t.evt";
  {
    EventLog killed(dir_);
    auto journal = RowJournal::Open(killed.Table(), table, {});
    for (const char* name : {"1_12_2026_0-0_0", "1_12_2026_0-0_1", "1_12_2026_0-0_2"}) {
      killed.Table().AppendEventRow(name, " 0.35", std::nullopt);
    }
  }
  EventLog log(dir_);
  // The log is the sole argument of the taking back, so its identity must lead to both the journal
  // and the audio folder.
  TableIdentity identity = log.Identity();
  identity.TableDir = dir_;
  identity.TableFileName = "t.evt";
  identity.AudioFolder = dir_ / "t";
  log.SetIdentity(identity);
  // The table was written with the first row before the kill.
  log.Table().AppendEventRow("1_12_2026_0-0_0", " 0.35", std::nullopt);
  // Marked saved so that the check further down shows the rows taken back make the table unsaved
  // again.
  log.Table().SetTableSaved(true);
  Put("t/1_12_2026_0-0_2.wav", "RIFF");
  // Three rows are journalled and the table has the first, so two come back.
  EXPECT_EQ(TakeBackJournalRows(log), 2);
  ASSERT_EQ(log.Table().EventCount(), 3);
  EXPECT_EQ(log.Table().Row(2), (EventRow{"2", "1_12_2026_0-0_1", " 0.35", ""}));
  // All three were journalled without a mark; this one gets " +" because its audio file is in the
  // folder, while 0-0_1 has none.
  EXPECT_EQ(log.Table().Row(3), (EventRow{"3", "1_12_2026_0-0_2", " 0.35", " +"}));
  EXPECT_FALSE(log.Table().TableSaved());
  EXPECT_EQ(TakeBackJournalRows(log), 0) << "nothing twice";
}

}  // namespace
}  // namespace sky
