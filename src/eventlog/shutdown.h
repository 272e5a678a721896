// The scheduled shutdown: when it is due, and the sequence that saves the table, stops
// recording, notes the shutdown in the history and asks the system to switch off.
#pragma once

#include "common/clock.h"
#include "eventlog/autosave.h"
#include "eventlog/history_log.h"
#include "eventlog/system_power.h"

namespace sky {

struct ShutdownSchedule {
  bool enabled = false;  // the option "Выключить компьютер"
  int dayIndex = 0;      // selected entry of the day list (day - 1), -1 for none
  int monthIndex = 0;    // month - 1, -1 for none
  int hourIndex = 0;     // UTC hour, -1 for none
};

// Due in every minute of the chosen UTC hour on the chosen day and month, in any year. A list
// without a selection, or a date that does not exist (31 February), is never due.
bool ShutdownDue(const ShutdownSchedule& schedule, const UtcTime& now);

class RecordingControl {
 public:
  virtual ~RecordingControl() = default;
  // Stops recording exactly as the stop button does. Main thread.
  virtual void StopRecording() = 0;
};

// The shutdown sequence; there is no way back once it has begun. The mode label blinks for
// 4 s, an unsaved table with events is written (a failure is not reported), recording stops,
// the history gets its line, and the system is asked to power off. False when the system
// refused; its reason has then been reported and the program stays with recording stopped.
// Main thread.
bool RunShutdownSequence(TableWriter& table, HistorySink& history, StatusDisplay& display,
                         RecordingControl& recording, SystemPower& power);

}  // namespace sky
