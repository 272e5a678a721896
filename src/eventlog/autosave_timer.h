// One tick of the 50-second timer that drives auto-save and the scheduled shutdown.
#pragma once

#include <cstddef>

#include "common/clock.h"
#include "eventlog/autosave.h"
#include "eventlog/shutdown.h"

namespace sky {

// The timer's period: shorter than a minute, so each minute sees one or two ticks.
inline constexpr int kAutoSaveTimerMs = 50000;

enum class TimerTickAction { kNothing, kShutdown, kAutoSave };

struct TimerTickState {
  bool recording = false;
  AutoSaveSchedule autoSave;
  ShutdownSchedule shutdown;
  std::size_t eventCount = 0;
  bool tableSaved = true;
};

// What a tick at now must do. Outside recording nothing; a due shutdown comes before the
// auto-save; the auto-save needs the option, events, unsaved changes and its minute.
TimerTickAction DecideTimerTick(const TimerTickState& state, const UtcTime& now);

// The objects the sequences act on, owned by the front end.
struct TimerTickHooks {
  TableWriter& table;
  HistorySink& history;
  StatusDisplay& display;
  RecordingControl& recording;
  SystemPower& power;
};

// One tick of the timer: decides for now and runs what is due. Returns what it did. Main thread.
TimerTickAction RunTimerTick(bool recording, AutoSaveSchedule& autoSave,
                             const ShutdownSchedule& shutdown, const UtcTime& now,
                             const TimerTickHooks& hooks);

}  // namespace sky
