// `record`'s two recording loops once the table is ready: a file or standard input as fast as it
// is read, on the main thread alone; or in real time (a sound card, or --realtime), where the
// workers record and the main thread sleeps between the stop signals, the end of the input, the
// timer ticks of the observation run, the status line and the metrics.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "cli/headless_host.h"
#include "cli/main_thread_wakeup.h"
#include "cli/record_station.h"
#include "eventlog/event_log.h"
#include "platform/recording_input.h"
#include "recording/observation_run.h"

namespace sky {

struct RecordLoopParts {
  ObservationRun& run;
  RecordStation& station;
  EventLog& log;
  LockedSyncCall& sync;
  HeadlessHost& host;
  SharedRecordingState& shared;
  RecordingInput& input;
  const TableRecordingInput& recording;
  const MainThreadWakeup& wakeup;
  // Set from the input's thread when a file ends, and from the capture worker at --duration.
  const std::atomic<bool>& inputEnded;
  const std::atomic<bool>& limitReached;
  const std::vector<std::string>& rangeWarnings;  // the settings out of range, for the history
  bool realTime = false;
  bool terminal = false;  // standard error is a terminal: keep a status line on it
};

// Main thread: a file or standard input as fast as read; returns at its end or at a stop.
void RecordAsFastAsRead(const RecordLoopParts& parts);

// Main thread: records in real time until a stop, the input's end or --duration. False (said on
// standard error) when the device would not start.
bool RecordInRealTime(const RecordLoopParts& parts);

}  // namespace sky
