// One observation run, the same for both front ends: the claim on the table, the event ordinals,
// the start and stop of the recording, the auto-save schedule and the 50-second timer tick that
// runs auto-save and the scheduled shutdown. What the front ends do differently (where the
// options are read, how the table is held against the workers, the writer, the labels and the
// power-off) comes through ObservationFrontEnd.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "eventlog/autosave.h"
#include "eventlog/autosave_timer.h"
#include "eventlog/recording_claim.h"
#include "eventlog/shutdown.h"
#include "recording/table_recorder.h"

namespace sky {

// The option "Автосохранение через" and its period in minutes.
struct AutoSaveChoice {
  bool enabled = false;
  int period = 30;
};

// What a front end lends the run for the timer tick; it must outlive the run.
class ObservationFrontEnd {
 public:
  virtual ~ObservationFrontEnd() = default;
  // Main thread: the auto-save option as the front end holds it now.
  virtual AutoSaveChoice AutoSave() const = 0;
  // Main thread: the scheduled shutdown as the front end holds it now.
  virtual ShutdownSchedule Shutdown() const = 0;
  // Main thread: what the tick's sequences act on (the table's writer, the history, the labels,
  // the stop and the power-off).
  virtual TimerTickHooks TickHooks() = 0;
  // Main thread: runs step while no row append of the workers can run (the headless front end
  // takes the workers' lock; in the window the main thread is where appends run anyway).
  virtual void WithTableHeld(const std::function<void()>& step) = 0;
};

// Who claims the table (one recorder a table, RecordingClaim) and for how long.
enum class TableClaimSpan : uint8_t {
  // The run: each start takes the claim and each stop lets it go (the window, where the table
  // outlives many recordings and the user may load another one between them).
  kEachRecording,
  // The front end, before it reads anything of the table, for as long as it needs (the headless
  // recorder holds it past the table's last save; a station claims each month's table).
  kByFrontEnd,
};

class ObservationRun {
 public:
  enum class StartOutcome : uint8_t {
    kStarted,
    kHeldElsewhere,  // another recorder has the table; nothing started (ClaimError says so)
    kDeviceRefused,  // the input would not start; nothing left running
  };

  ObservationRun(const TableRecorderServices& services, ObservationFrontEnd& frontEnd,
                 TableClaimSpan span);
  ~ObservationRun();
  ObservationRun(const ObservationRun&) = delete;
  ObservationRun& operator=(const ObservationRun&) = delete;

  // Main thread: the claim's message of the last start that found the table held elsewhere.
  const std::string& ClaimError() const { return claimError_; }

  // Main thread. Claims the table when the span says so (a table held by another recorder
  // refuses the start; one that cannot be locked at all does not), goes on from the table's last
  // ordinal, starts the input and both workers and schedules the next auto-save from now.
  StartOutcome Start(const TableRecordingInput& input);
  // Main thread: a file or standard input as fast as it is read, on the calling thread alone
  // (TableRecorder::RecordStream), the ordinals going on from the table's last one first.
  void RecordStream(const TableRecorder::ReadSamples& read, const TableRecordingInput& input,
                    const std::atomic<bool>& stop, const std::function<void()>& afterSecond = {});
  // Main thread. Ends the recording (serving the workers' calls while it waits) and lets the
  // claim go when the span says so. Does nothing to the recorder when not recording.
  void Stop();

  // Main thread: the auto-save option was changed (or a recording starts): the next auto-save
  // comes one period from now, as the front end's option says.
  void RescheduleAutoSave();
  // Main thread: the minute the next auto-save is due, -1 while the option is off.
  int AutoSaveMinute() const { return autoSave_.enabled ? autoSave_.minute : -1; }

  // Main thread, every kAutoSaveTimerMs: runs the auto-save or the shutdown when due (only while
  // recording). A changed period counts from the next time the minute is worked out.
  TimerTickAction TimerTick();

  // The recorder itself, for the counts and the status the front ends show.
  TableRecorder& Recorder() { return recorder_; }
  const TableRecorder& Recorder() const { return recorder_; }
  bool Recording() const { return recorder_.Recording(); }

 private:
  EventLog& log_;
  RecordingClock& clock_;
  ObservationFrontEnd& frontEnd_;
  const TableClaimSpan span_;
  // Before the recorder, so that a run that goes while recording stops before it lets go.
  std::unique_ptr<RecordingClaim> claim_;
  TableRecorder recorder_;
  std::string claimError_;
  AutoSaveSchedule autoSave_;
};

}  // namespace sky
