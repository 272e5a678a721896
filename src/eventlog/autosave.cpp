/*
 * Schedules auto-saves by minute of the hour and runs one as a fixed sequence of history, table
 * and label steps.
 */
#include "eventlog/autosave.h"

namespace sky {

// Wraps past the hour: minute 50 with period 30 gives 20.
int AutoSaveMinute(int currentMinute, int period) { return (currentMinute + period) % 60; }

void ScheduleAutoSave(AutoSaveSchedule& schedule, const UtcTime& now) {
  if (schedule.enabled) schedule.minute = AutoSaveMinute(now.minute, schedule.period);
}

bool RunAutoSave(AutoSaveSchedule& schedule, const UtcTime& now, TableWriter& table,
                 HistorySink& history, StatusDisplay& display) {
  // The line is written whether the table then is or not.
  history.AppendHistory(HistoryLabel::kAutoSave);
  // Set before the write, so a failed save also waits a full period.
  schedule.minute = AutoSaveMinute(now.minute, schedule.period);
  const std::string name = table.TableName();
  display.ShowMessage(name + " - Автосохранение...");
  if (!table.WriteCurrentTable()) {
    display.ShowMessage(name + " - Ошибка автосохранения");
    return false;
  }
  // Only a successful write gets here; a failed one is not marked as saved.
  table.MarkTableSaved();
  display.Pause(1000);
  display.ShowMessage(name + " - последнее автосохранение в " + std::to_string(now.hour) + ":" +
                      std::to_string(now.minute));
  return true;
}

}  // namespace sky
