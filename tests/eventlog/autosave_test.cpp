/*
 * Checks when an auto-save falls due and what it does once it runs. The minute arithmetic comes
 * first, then whole recordings simulated tick by tick through RunTimerTick, then the bare decision
 * of DecideTimerTick, and last the order of steps inside RunAutoSave. The fakes stand for table,
 * history, display, recording and power and write into one CallLog, so the order of calls across
 * them can be compared as a single list.
 */
#include "eventlog/autosave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/cp1251.h"
#include "common/safe_file.h"
#include "eventlog/autosave_timer.h"
#include "support/autosave_fakes.h"
#include "support/fixed_time.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

using test::CallLog;
namespace fs = std::filesystem;

using test::At;

TEST(AutoSaveMinuteTest, WrapsPastTheHour) {
  // The due minute is the sum modulo 60: 59 + 5 = 64 gives 4, and a period of 60 gives the
  // starting minute again.
  const struct {
    int minute, period, due;
  } cases[] = {{30, 30, 0}, {59, 5, 4},   {55, 5, 0},   {12, 15, 27},
               {0, 60, 0},  {45, 60, 45}, {59, 60, 59}, {0, 5, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(AutoSaveMinute(c.minute, c.period), c.due) << c.minute << "+" << c.period;
  }
}

TEST(AutoSaveMinuteTest, ScheduleOnlyWhileTheOptionIsOn) {
  AutoSaveSchedule schedule;
  schedule.period = 15;
  // With the option off the minute stays at -1, which no clock minute equals; once it is on, 50 +
  // 15 = 65 gives 5.
  ScheduleAutoSave(schedule, At(2024, 1, 1, 10, 50));
  EXPECT_EQ(schedule.minute, -1);
  schedule.enabled = true;
  ScheduleAutoSave(schedule, At(2024, 1, 1, 10, 50));
  EXPECT_EQ(schedule.minute, 5);
}

// Ticks every 50 s from start for the given span while recording, with one unsaved event at the
// start and a new one before every tick when eventsKeepComing; returns the "h:m:s" of each
// auto-save.
std::vector<std::string> SimulateRecording(int period, int64_t start, int seconds,
                                           bool eventsKeepComing) {
  CallLog log;
  test::FakeTable table(log);
  test::FakeHistory history(log);
  test::FakeDisplay display(log);
  test::FakeRecording recording(log);
  test::FakePower power(log);
  const TimerTickHooks hooks{table, history, display, recording, power};
  AutoSaveSchedule autoSave;
  autoSave.enabled = true;
  autoSave.period = period;
  ScheduleAutoSave(autoSave, UtcFromUnixSeconds(start));
  std::vector<std::string> saves;
  for (int64_t t = start; t < start + seconds; t += kAutoSaveTimerMs / 1000) {
    if (eventsKeepComing) {
      // The new event comes before the tick, so the table is unsaved again each time the decision
      // is made.
      ++table.events;
      table.saved = false;
    }
    const UtcTime now = UtcFromUnixSeconds(t);
    if (RunTimerTick(true, autoSave, ShutdownSchedule{}, now, hooks) ==
        TimerTickAction::kAutoSave) {
      saves.push_back(std::to_string(now.hour) + ":" + std::to_string(now.minute) + ":" +
                      std::to_string(now.second));
    }
  }
  // Ties the reported actions to the table: each kAutoSave must have written it exactly once.
  EXPECT_EQ(table.writes, static_cast<int>(saves.size()));
  return saves;
}

TEST(AutoSaveTimerTest, PeriodThirtyFromMinuteThirtySavesAtZeroAndThirtyOnce) {
  const int64_t start = UnixSecondsFromUtc(At(2024, 5, 1, 10, 30));
  // The first due minute is 30 + 30 = 60, so 0. The tick at 11:00:00 saves and moves it on to 30,
  // which is why the tick at 11:00:50, still in minute 0, does nothing. The extra 60 s let the
  // tick at 12:30:00 take part.
  EXPECT_EQ(SimulateRecording(30, start, 2 * 3600 + 60, true),
            (std::vector<std::string>{"11:0:0", "11:30:0", "12:0:0", "12:30:0"}));
}

TEST(AutoSaveTimerTest, MinuteFiftyNinePlusFiveComesInMinuteFour) {
  const int64_t start = UnixSecondsFromUtc(At(2024, 12, 31, 23, 59, 10));
  // 59 + 5 wraps to minute 4 of the next hour, here also the next year. Ticks from 23:59:10 reach
  // 0:3:20 and then 0:4:10, the first in that minute. The save there makes minute 9 due, met at
  // 0:9:10, and the 11 minutes end before minute 14.
  const auto saves = SimulateRecording(5, start, 11 * 60, true);
  ASSERT_FALSE(saves.empty());
  EXPECT_EQ(saves.front(), "0:4:10");
  EXPECT_EQ(saves.size(), 2u);
}

TEST(AutoSaveTimerTest, PeriodSixtySavesAgainInTheSameMinuteOnlyAfterANewEvent) {
  // Period 60 puts the due minute on the current one, so the minute of the start is due at once.
  // 3600 is a multiple of 50, so each minute 20 sees ticks at :00 and :50.
  const int64_t start = UnixSecondsFromUtc(At(2024, 5, 1, 10, 20));
  EXPECT_EQ(SimulateRecording(60, start, 3600 + 120, true),
            (std::vector<std::string>{"10:20:0", "10:20:50", "11:20:0", "11:20:50"}));
  // The first tick saves the one event. At 11:20 and 12:20 the minute matches again, but the table
  // is still marked saved.
  EXPECT_EQ(SimulateRecording(60, start, 2 * 3600 + 120, false),
            (std::vector<std::string>{"10:20:0"}))
      << "without new events the saved table is not written again";
}

TEST(AutoSaveTimerTest, DecisionNeedsRecordingOptionEventsChangesAndTheMinute) {
  // A state in which every condition for an auto-save holds; each case below spoils one of them in
  // a copy, so a kNothing can be put down to that condition alone.
  TimerTickState due;
  due.recording = true;
  due.autoSave.enabled = true;
  due.autoSave.minute = 7;
  due.eventCount = 3;
  due.tableSaved = false;
  const UtcTime now = At(2024, 5, 1, 10, 7);
  EXPECT_EQ(DecideTimerTick(due, now), TimerTickAction::kAutoSave);

  struct Case {
    const char* what;
    void (*change)(TimerTickState&);
  };
  const Case cases[] = {
      {"not recording", [](TimerTickState& s) { s.recording = false; }},
      {"option off", [](TimerTickState& s) { s.autoSave.enabled = false; }},
      {"no events", [](TimerTickState& s) { s.eventCount = 0; }},
      {"table saved", [](TimerTickState& s) { s.tableSaved = true; }},
      {"other minute", [](TimerTickState& s) { s.autoSave.minute = 8; }},
      {"minute never set", [](TimerTickState& s) { s.autoSave.minute = -1; }},
  };
  for (const auto& c : cases) {
    TimerTickState state = due;
    c.change(state);
    EXPECT_EQ(DecideTimerTick(state, now), TimerTickAction::kNothing) << c.what;
  }

  TimerTickState both = due;
  // The auto-save is still due here, so this shows which of two due actions wins in one tick.
  both.shutdown = {true, 0, 4, 10};
  EXPECT_EQ(DecideTimerTick(both, now), TimerTickAction::kShutdown) << "shutdown comes first";
  both.recording = false;
  EXPECT_EQ(DecideTimerTick(both, now), TimerTickAction::kNothing) << "both wait for recording";
}

class AutoSaveRunTest : public ::testing::Test {
 protected:
  // Must stay declared before the fakes: members are initialized in order of declaration, and the
  // fakes are built from it.
  CallLog log;
  test::FakeTable table{log};
  test::FakeHistory history{log};
  test::FakeDisplay display{log};
};

TEST_F(AutoSaveRunTest, WritesHistoryThenTableThenShowsTheTimeWithoutPadding) {
  // The fields are enabled, period and minute, so the save at minute 5 must move the due minute to
  // 5 + 30 = 35.
  AutoSaveSchedule schedule{true, 30, 5};
  table.name = "night";
  EXPECT_TRUE(RunAutoSave(schedule, At(2024, 5, 1, 12, 5), table, history, display));
  EXPECT_EQ(log, (CallLog{"history autosave", "message night - Автосохранение...", "write", "saved",
                          "pause 1000", "message night - последнее автосохранение в 12:5"}));
  EXPECT_EQ(schedule.minute, 35);
  EXPECT_TRUE(table.saved);
}

TEST_F(AutoSaveRunTest, FailedWriteKeepsTheTableUnsavedAfterTheHistoryLine) {
  AutoSaveSchedule schedule{true, 60, 40};
  table.writeSucceeds = false;
  EXPECT_FALSE(RunAutoSave(schedule, At(2024, 5, 1, 9, 40), table, history, display));
  // After the failed write there is neither the "saved" step nor the pause, only the error
  // message; the history line was already written by then.
  EXPECT_EQ(log, (CallLog{"history autosave", "message noname - Автосохранение...", "write",
                          "message noname - Ошибка автосохранения"}));
  // 40 + 60 = 100 wraps to 40, so the same minute of the next hour is due.
  EXPECT_EQ(schedule.minute, 40) << "the next try is one period on";
  EXPECT_FALSE(table.saved);
}

TEST_F(AutoSaveRunTest, FailedWriteStillLeavesTheLineInTheTablesHistoryFile) {
  test::FixedClock clock;
  clock.now = At(2024, 5, 1, 9, 40);
  const test::TempFolder temp("sky_autosave");
  const fs::path dir = temp.path();
  // Here the history is the real one writing to a file, while the table stays a fake that refuses
  // the write.
  FolderHistory fileHistory(clock, [&] { return dir; });
  table.writeSucceeds = false;
  AutoSaveSchedule schedule{true, 30, 40};
  EXPECT_FALSE(RunAutoSave(schedule, At(2024, 5, 1, 9, 40), table, fileHistory, display));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(dir / kHistoryFileName, bytes));
  // The file holds CP1251 bytes, so they are converted before comparing. Day, month and hour are
  // padded with spaces to two places here, unlike the time in the display's message.
  EXPECT_EQ(Cp1251ToUtf8(bytes),
            "Время по Гринвичу.\r\nАвтосохранение -  1. 5.2024 в  9 ч. 40 мин.\r\n");
}

}  // namespace
}  // namespace sky
