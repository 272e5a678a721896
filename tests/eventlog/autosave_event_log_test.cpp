#include "eventlog/autosave_event_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "common/cp1251.h"
#include "eventlog/autosave_timer.h"
#include "support/autosave_fakes.h"
#include "table_test_dir.h"

namespace sky {
namespace {

using test::CallLog;

class AutoSaveEventLogTest : public TableDirTest {
 protected:
  CallLog log;
  test::FakeDisplay display{log};
  test::FakeRecording recording{log};
  test::FakePower power{log};
};

TEST_F(AutoSaveEventLogTest, UnnamedTableIsSavedAsNonameInTheStartFolderWithItsHistoryLine) {
  EventLog eventLog(dir_);
  eventLog.Table().AppendEventRow("1_5_2024_9-40_1", "1.5", std::nullopt);
  EventLogTableWriter table(eventLog);
  SystemClock clock;
  FolderHistory clocked(clock, [&] { return eventLog.Identity().TableDir; });
  const TimerTickHooks hooks{table, clocked, display, recording, power};
  AutoSaveSchedule autoSave{true, 30, 40};
  const UtcTime now{2024, 5, 1, 9, 40, 0, 0, 3};

  EXPECT_EQ(RunTimerTick(true, autoSave, ShutdownSchedule{}, now, hooks),
            TimerTickAction::kAutoSave);
  EXPECT_TRUE(eventLog.Table().TableSaved());
  EXPECT_EQ(log.back(), "message noname - последнее автосохранение в 9:40");
  EXPECT_EQ(autoSave.minute, 10);

  EventLog reread(dir_);
  ASSERT_TRUE(reread.LoadTable(dir_ / "noname.evt").ok());
  EXPECT_EQ(reread.Table().Cell(1, kNameColumn), "1_5_2024_9-40_1");
  const std::string historyText = Cp1251ToUtf8(Read(dir_ / kHistoryFileName));
  EXPECT_EQ(historyText.rfind("Время по Гринвичу.\r\nАвтосохранение - ", 0), 0u) << historyText;

  log.clear();
  EXPECT_EQ(RunTimerTick(true, autoSave, ShutdownSchedule{}, now, hooks), TimerTickAction::kNothing)
      << "saved table, later minute: nothing";
  EXPECT_TRUE(log.empty());
}

TEST_F(AutoSaveEventLogTest, TableThatCannotBeWrittenStaysUnsavedWithAReason) {
  EventLog eventLog(dir_);
  eventLog.Table().AppendEventRow("1_5_2024_9-40_1", "1.5", std::nullopt);
  // A folder in the table file's place cannot be replaced by the file.
  std::filesystem::create_directories(dir_ / "noname.evt");
  EventLogTableWriter table(eventLog);
  EXPECT_FALSE(table.WriteCurrentTable());
  EXPECT_FALSE(table.LastError().empty());
  EXPECT_FALSE(table.TableSaved());
  EXPECT_EQ(table.EventCount(), 1u);
  EXPECT_EQ(table.TableName(), "noname");
}

// A table written from a copy while the host serves the recorder: rows that the recorder
// appends meanwhile stay in the table, the file holds the table as it was, and the table is not
// marked saved; without such rows it is. The wait runs on the writing call's thread, with the
// copy being written.
TEST_F(AutoSaveEventLogTest, ACopyIsWrittenWhileTheRecorderIsServedAndItsNewRowsStayUnsaved) {
  struct Case {
    int rowsMeanwhile;
    bool savedAfter;
  };
  for (const Case c : {Case{0, true}, Case{2, false}}) {
    const std::filesystem::path dir = dir_ / std::to_string(c.rowsMeanwhile);
    std::filesystem::create_directories(dir);
    EventLog eventLog(dir);
    eventLog.Table().AppendEventRow("1_5_2024_9-40_0", "1.5", std::nullopt);
    int waits = 0;
    EventLogTableWriter table(eventLog, [&](const std::function<bool()>& finished) {
      ++waits;
      for (int i = 1; i <= c.rowsMeanwhile; ++i) {
        eventLog.Table().AppendEventRow("1_5_2024_9-41_" + std::to_string(i), "0.5", std::nullopt);
      }
      while (!finished()) std::this_thread::yield();
    });
    ASSERT_TRUE(table.WriteCurrentTable());
    table.MarkTableSaved();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(eventLog.Table().EventCount(), 1 + c.rowsMeanwhile);
    EXPECT_EQ(eventLog.Table().TableSaved(), c.savedAfter) << c.rowsMeanwhile;
    EventLog reread(dir);
    ASSERT_TRUE(reread.LoadTable(dir / "noname.evt").ok());
    EXPECT_EQ(reread.Table().EventCount(), 1);
  }
}

}  // namespace
}  // namespace sky
