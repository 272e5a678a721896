// The signals that stop `record` as the stop button does: Ctrl+C, SIGTERM and a hangup (unless
// it is ignored, as under nohup). A stop wakes the main thread's wait and cancels a read of
// standard input in progress.
#pragma once

#include <atomic>

#include "cli/main_thread_wakeup.h"
#include "recording/sample_source.h"

namespace sky {

// Any thread: set by a stop signal, or by the scheduled shutdown's stop.
std::atomic<bool>& StopRequested();
// Main thread: installs the handlers; each stop from now on wakes wakeup until NoWakeOnStop.
void InstallStopSignals(const MainThreadWakeup& wakeup);
// Main thread: a stop no longer wakes anything (the wakeup is about to go).
void NoWakeOnStop();
// Main thread: a stop cancels the reads of source (null: none) from now on.
void CancelOnStop(SampleSource* source);

}  // namespace sky
