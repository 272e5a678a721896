/*
 * Decides what one timer tick must do and then does it. RunTimerTick gathers the recording flag,
 * both schedules and the table's state into a TimerTickState, DecideTimerTick picks an action from
 * it without side effects, and the switch runs the matching sequence on the caller's hooks.
 */
#include "eventlog/autosave_timer.h"

namespace sky {

TimerTickAction DecideTimerTick(const TimerTickState& state, const UtcTime& now) {
  if (!state.recording) return TimerTickAction::kNothing;
  if (ShutdownDue(state.shutdown, now)) return TimerTickAction::kShutdown;
  // Two ticks can fall in the due minute, at 12:30:05 and 12:30:55 say; once the first has left
  // the table marked saved, tableSaved stops the second.
  const bool autoSaveDue = state.autoSave.enabled && state.eventCount != 0 &&
                           now.minute == state.autoSave.minute && !state.tableSaved;
  return autoSaveDue ? TimerTickAction::kAutoSave : TimerTickAction::kNothing;
}

TimerTickAction RunTimerTick(bool recording, AutoSaveSchedule& autoSave,
                             const ShutdownSchedule& shutdown, const UtcTime& now,
                             const TimerTickHooks& hooks) {
  TimerTickState state;
  state.recording = recording;
  state.autoSave = autoSave;
  state.shutdown = shutdown;
  state.eventCount = hooks.table.EventCount();
  state.tableSaved = hooks.table.TableSaved();
  const TimerTickAction action = DecideTimerTick(state, now);
  switch (action) {
    case TimerTickAction::kShutdown:
      RunShutdownSequence(hooks.table, hooks.history, hooks.display, hooks.recording, hooks.power);
      break;
    case TimerTickAction::kAutoSave:
      RunAutoSave(autoSave, now, hooks.table, hooks.history, hooks.display);
      break;
    case TimerTickAction::kNothing:
      break;
  }
  return action;
}

}  // namespace sky
