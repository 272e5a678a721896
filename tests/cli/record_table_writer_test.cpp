// record's auto-save and scheduled-shutdown writes of the table: the tone detector's lines go
// into the echoes file beside it with each write, those of a month left included.
#include "cli/record_table_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "eventlog/echo_journal.h"
#include "eventlog/echo_log.h"
#include "support/files.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// The time is the same November minute for every line, whatever the name; only the second differs.
// The December line below therefore carries a November time, so its file follows from the table
// given to Add, not from its time.
EchoLine Line(const char* name, int second) {
  return {name, {2026, 11, 30, 23, 59, second, 120}, 0.4, 25.0, 3.0, "underdense"};
}

TEST(RecordTableWriter, EachWriteOfTheTableWritesTheEchoLinesWaiting) {
  const test::TempFolder dir("sky_record_writer");
  const fs::path left = dir / "2026-11.evt";
  const fs::path table = dir / "2026-12.evt";
  test::WriteFileBytes(table, test::TableFileBytes({{"1", "1_12_2026_0-0_0", " 0.40"}}));
  fs::create_directory(dir / "2026-12");
  EventLog log(dir.path());
  ASSERT_TRUE(log.OpenTable(table).ok);
  EchoLog echoes;
  log.SetEchoLog(&echoes);
  // The month left is only a path here: no 2026-11.evt is created or opened, yet its line must
  // reach its own echoes file.
  echoes.Add(left, Line("30_11_2026_23-59_0", 10));
  echoes.Add(table, Line("1_12_2026_0-0_0", 20));
  LockedSyncCall sync;
  std::unique_lock<std::mutex>* held = nullptr;
  RecordTableWriter writer(log, sync, held, [] { return nullptr; });

  ASSERT_TRUE(writer.WriteCurrentTable()) << writer.LastError();
  const std::string header = std::string(kEchoFileHeader) + "\n";
  // An exact match: one header and one line in each file, so a line written twice or into the
  // other month's file fails the test.
  EXPECT_EQ(test::ReadFileBytes(dir / "2026-12.echoes.csv"),
            header + FormatEchoLine(Line("1_12_2026_0-0_0", 20)) + "\n");
  EXPECT_EQ(test::ReadFileBytes(dir / "2026-11.echoes.csv"),
            header + FormatEchoLine(Line("30_11_2026_23-59_0", 10)) + "\n");
  // Once the lines are in the echoes files, neither table may keep its echo journal.
  EXPECT_FALSE(fs::exists(EchoJournalPath(table)));
  EXPECT_FALSE(fs::exists(EchoJournalPath(left)));
}

}  // namespace
}  // namespace sky
