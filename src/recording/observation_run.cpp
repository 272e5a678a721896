/*
 * Ties the recorder to the claim on its table and to the auto-save schedule. Start takes the claim
 * if the span asks for it, sets the ordinals, starts the recorder and then schedules the
 * auto-save. Stop ends the recorder before it lets the claim go. TimerTick works on the schedule
 * Start left and asks the front end for its settings again at each call.
 */
#include "recording/observation_run.h"

#include <utility>

namespace sky {

ObservationRun::ObservationRun(const TableRecorderServices& services, ObservationFrontEnd& frontEnd,
                               TableClaimSpan span)
    : log_(services.log),
      clock_(services.clock),
      frontEnd_(frontEnd),
      span_(span),
      recorder_(services) {}

ObservationRun::~ObservationRun() = default;

ObservationRun::StartOutcome ObservationRun::Start(const TableRecordingInput& input) {
  if (span_ == TableClaimSpan::kEachRecording) {
    // The claim also removes what a killed recorder left. A folder that cannot be locked at all
    // does not stop the recording: its event files are reported per row.
    RecordingClaim::Result claimed = RecordingClaim::Take(log_.Identity());
    claim_ = std::move(claimed.claim);
    if (claimed.heldElsewhere) {
      claimError_ = std::move(claimed.error);
      return StartOutcome::kHeldElsewhere;
    }
  }
  recorder_.ContinueOrdinalsFromTable();
  if (recorder_.Start(input) != WaveResult::kOk) {
    // A refused device must not keep the table from other recorders.
    if (span_ == TableClaimSpan::kEachRecording) claim_.reset();
    return StartOutcome::kDeviceRefused;
  }
  RescheduleAutoSave();
  return StartOutcome::kStarted;
}

void ObservationRun::RecordStream(const TableRecorder::ReadSamples& read,
                                  const TableRecordingInput& input, const std::atomic<bool>& stop,
                                  const std::function<void()>& afterSecond) {
  recorder_.ContinueOrdinalsFromTable();
  recorder_.RecordStream(read, input, stop, afterSecond);
}

void ObservationRun::Stop() {
  recorder_.Stop();
  if (span_ == TableClaimSpan::kEachRecording) claim_.reset();
}

void ObservationRun::RescheduleAutoSave() {
  const AutoSaveChoice choice = frontEnd_.AutoSave();
  autoSave_.enabled = choice.enabled;
  autoSave_.period = choice.period;
  ScheduleAutoSave(autoSave_, clock_.NowUtc());
}

TimerTickAction ObservationRun::TimerTick() {
  // Only the period is read again here; switching the option on or off takes effect through
  // RescheduleAutoSave.
  autoSave_.period = frontEnd_.AutoSave().period;
  const ShutdownSchedule shutdown = frontEnd_.Shutdown();
  TimerTickAction action = TimerTickAction::kNothing;
  // The step writes to action by reference, so WithTableHeld has to run it before returning.
  frontEnd_.WithTableHeld([&] {
    action = RunTimerTick(recorder_.Recording(), autoSave_, shutdown, clock_.NowUtc(),
                          frontEnd_.TickHooks());
  });
  return action;
}

}  // namespace sky
