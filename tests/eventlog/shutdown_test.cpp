/*
 * Checks whether a shutdown schedule is due at a given UTC time, and what the shutdown sequence
 * then does. The schedule checks need nothing but the schedule and a time. The sequence runs
 * against fakes for the table, history, display, recording and power that write into one shared
 * call log, so comparing that log checks the order of steps across all of them. The last test
 * joins both halves through the timer tick.
 */
#include "eventlog/shutdown.h"

#include <gtest/gtest.h>

#include "eventlog/autosave_timer.h"
#include "support/autosave_fakes.h"

namespace sky {
namespace {

using test::CallLog;

// Hours of the two years 2024 (leap) and 2025 at which the schedule is due, tried at minute 30.
int DueHoursIn2024And2025(const ShutdownSchedule& schedule) {
  int due = 0;
  const int64_t start = UnixSecondsFromUtc(UtcTime{2024, 1, 1, 0, 30, 0, 0, 0});
  // 731 days are the 366 of 2024 and the 365 of 2025. Stepping by an hour tries every hour once,
  // so a date found in both years counts 2.
  for (int64_t t = start; t < start + int64_t{731} * 86400; t += 3600) {
    if (ShutdownDue(schedule, UtcFromUnixSeconds(t))) ++due;
  }
  return due;
}

TEST(ShutdownDueTest, ChosenHourOfDayAndMonthInAnyYearNeverADateThatDoesNotExist) {
  const struct {
    const char* what;
    // Day and month count from 0 and the hour is taken as it is: {true, 30, 1, 12} means day 31 of
    // month 2 at 12 h. A -1 stands for no selection and is not due at any hour.
    ShutdownSchedule schedule;
    int dueHours;
  } cases[] = {
      {"31 February", {true, 30, 1, 12}, 0},
      {"30 February", {true, 29, 1, 0}, 0},
      {"31 April", {true, 30, 3, 5}, 0},
      {"29 February, only in the leap year", {true, 28, 1, 23}, 1},
      {"1 January 00 h, both years", {true, 0, 0, 0}, 2},
      {"option off", {false, 0, 0, 0}, 0},
      {"no day selected", {true, -1, 0, 0}, 0},
      {"no month selected", {true, 0, -1, 0}, 0},
      {"no hour selected", {true, 0, 0, -1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DueHoursIn2024And2025(c.schedule), c.dueHours) << c.what;
}

TEST(ShutdownDueTest, EveryMinuteOfTheChosenHourIsDue) {
  // Day 14 and month 6, counted from 0, are 15 July, at 3 h.
  const ShutdownSchedule schedule{true, 14, 6, 3};
  for (int minute = 0; minute < 60; ++minute) {
    EXPECT_TRUE(ShutdownDue(schedule, UtcTime{2031, 7, 15, 3, minute, 0, 0, 0})) << minute;
  }
  // The hour is closed on both sides: 04:00 and 02:59 are each one minute outside it.
  EXPECT_FALSE(ShutdownDue(schedule, UtcTime{2031, 7, 15, 4, 0, 0, 0, 0}));
  EXPECT_FALSE(ShutdownDue(schedule, UtcTime{2031, 7, 15, 2, 59, 0, 0, 0}));
}

class ShutdownSequenceTest : public ::testing::Test {
 protected:
  // Five rounds of text and blank, 400 ms each: 20 entries that come before the first real step.
  CallLog Blinks() {
    CallLog blinks;
    for (int i = 0; i < 5; ++i) {
      blinks.insert(blinks.end(), {"mode Режим: Выключение...", "pause 400", "mode ", "pause 400"});
    }
    return blinks;
  }
  CallLog Then(CallLog first, const CallLog& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  }
  bool Run() { return RunShutdownSequence(table, history, display, recording, power); }

  // Declared before the fakes, which are built with it and write into it.
  CallLog log;
  test::FakeTable table{log};
  test::FakeHistory history{log};
  test::FakeDisplay display{log};
  test::FakeRecording recording{log};
  test::FakePower power{log};
};

TEST_F(ShutdownSequenceTest, BlinksSavesStopsNotesAndPowersOffInThatOrder) {
  EXPECT_TRUE(Run());
  EXPECT_EQ(log, Then(Blinks(), {"write", "saved", "stop", "history shutdown", "power off"}));
}

TEST_F(ShutdownSequenceTest, TableIsWrittenOnlyWhenItHasUnsavedEvents) {
  const struct {
    std::size_t events;
    bool saved;
    bool written;
  } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}, {0, true, false}};
  for (const auto& c : cases) {
    // The fixture is shared by all four cases, so the log and the write count start anew for each.
    log.clear();
    table.events = c.events;
    table.saved = c.saved;
    table.writes = 0;
    EXPECT_TRUE(Run());
    EXPECT_EQ(table.writes, c.written ? 1 : 0) << c.events << " " << c.saved;
    EXPECT_EQ(log.back(), "power off");
  }
}

TEST_F(ShutdownSequenceTest, FailedTableWriteIsNotReportedAndTheShutdownGoesOn) {
  table.writeSucceeds = false;
  EXPECT_TRUE(Run());
  // Neither "saved" nor an error entry: the failure stays silent and the table stays unsaved.
  EXPECT_EQ(log, Then(Blinks(), {"write", "stop", "history shutdown", "power off"}));
  EXPECT_FALSE(table.saved);
}

TEST_F(ShutdownSequenceTest, RefusalIsReportedWithTheSystemsReasonAfterRecordingStopped) {
  power.refusal = "Interactive authentication required.";
  EXPECT_FALSE(Run());
  // The attempt is logged before its refusal, so the error is the last entry.
  EXPECT_EQ(log, Then(Blinks(), {"write", "saved", "stop", "history shutdown", "power off",
                                 "error Interactive authentication required."}));
}

TEST_F(ShutdownSequenceTest, TimerTickInTheChosenHourRunsTheSequenceInsteadOfTheAutoSave) {
  // The auto-save minute 10 is also the minute of the tick, 21:10, so both are due at once and the
  // shutdown must win. An auto-save would have moved the minute on.
  AutoSaveSchedule autoSave{true, 30, 10};
  const ShutdownSchedule shutdown{true, 4, 2, 21};
  const TimerTickHooks hooks{table, history, display, recording, power};
  const UtcTime now{2027, 3, 5, 21, 10, 0, 0, 0};
  EXPECT_EQ(RunTimerTick(true, autoSave, shutdown, now, hooks), TimerTickAction::kShutdown);
  EXPECT_EQ(log, Then(Blinks(), {"write", "saved", "stop", "history shutdown", "power off"}));
  EXPECT_EQ(autoSave.minute, 10) << "no auto-save ran";

  log.clear();
  EXPECT_EQ(RunTimerTick(false, autoSave, shutdown, now, hooks), TimerTickAction::kNothing);
  EXPECT_TRUE(log.empty()) << "outside recording a tick does nothing";
}

}  // namespace
}  // namespace sky
