/*
 * Matches a schedule of list indexes against a UTC time, and runs the shutdown steps in a fixed
 * order through interfaces the caller supplies.
 */
#include "eventlog/shutdown.h"

#include <string>

#include "common/mode_captions.h"

namespace sky {

bool ShutdownDue(const ShutdownSchedule& schedule, const UtcTime& now) {
  // List indexes count from 0, days and months from 1: dayIndex 30 matches day 31, while -1 would
  // need day 0.
  return schedule.enabled && now.day == schedule.dayIndex + 1 &&
         now.month == schedule.monthIndex + 1 && now.hour == schedule.hourIndex;
}

bool RunShutdownSequence(TableWriter& table, HistorySink& history, StatusDisplay& display,
                         RecordingControl& recording, SystemPower& power) {
  for (int blink = 0; blink < 5; ++blink) {
    display.ShowMode(kModeShutdown);
    display.Pause(400);
    display.ShowMode("");
    display.Pause(400);
  }
  if (!table.TableSaved() && table.EventCount() != 0 && table.WriteCurrentTable()) {
    // Should the system refuse, the program stays open and must not ask about a saved table.
    table.MarkTableSaved();
  }
  recording.StopRecording();
  history.AppendHistory(HistoryLabel::kShutdown);
  std::string error;
  if (power.PowerOff(&error)) return true;
  display.ReportError(error);
  return false;
}

}  // namespace sky
