/*
 * Joins the window's controls, the sound input and the table's log into one observation run, and
 * reports a refused start in a box. The constructor builds the link first, because that publishes
 * the controls' options and is the host the run is given. Start then makes the input if needed and
 * hands it to the run, while tone measurements go to the echo log that the table's log also knows.
 */
#include "ui/recording_controller.h"

#include <QWidget>

#include "platform/qt_wave_input.h"
#include "recording/recording_device_error.h"
#include "recording/tone_echo_line.h"
#include "ui/dialogs.h"
#include "ui/recording_link.h"

namespace sky {

// clock_ takes its source from p_, which is declared before it and so is already set.
RecordingController::RecordingController(Parts parts)
    : p_(std::move(parts)), clock_(std::nullopt, &p_.clock) {
  link_ = std::make_unique<RecordingLink>(RecordingLink::Parts{
      p_.panel, p_.actions, p_.sync, p_.log, p_.clock, options_, p_.shared, p_.dial, p_.showMode});
  run_ = std::make_unique<ObservationRun>(
      TableRecorderServices{p_.log, options_, *link_, p_.sync, p_.shared, clock_}, p_.frontEnd,
      TableClaimSpan::kEachRecording);
  p_.log.SetEchoLog(&echoes_);
}

RecordingController::~RecordingController() {
  // The run goes first, while the link, the input and the echo log are still there. The table's
  // log belongs to the caller, so it must drop its pointer before echoes_ is destroyed.
  run_.reset();
  p_.log.SetEchoLog(nullptr);
}

uint64_t RecordingController::LostAudioBytes() const { return run_->Recorder().LostBytes(); }

RecordingHost& RecordingController::Host() const { return *link_; }

bool RecordingController::Start(int sampleRate) {
  // Made once and kept: later starts reuse the input and pass only their own sample rate.
  if (!input_) {
    input_ = p_.makeInput ? p_.makeInput()
                          : std::make_unique<QtWaveInput>(std::string(), kWindowBlockMilliseconds);
  }
  TableRecordingInput input;
  input.wave = input_.get();
  input.sampleRate = sampleRate;
  // The tone detector's measurements go beside the table whenever it is written. Main thread
  // (the host's side of the recorder).
  input.onToneMeasurement = [this](const ToneMeasurement& m, std::string_view name) {
    echoes_.Add(p_.log.Identity().TablePath(), EchoLineOf(m, name));
  };
  // One recorder at a time per table (the headless one included).
  switch (run_->Start(input)) {
    case ObservationRun::StartOutcome::kStarted:
      // The echo log begins for this table only after a start that succeeded, and only with the
      // tone detector chosen.
      if (options_.Latest().toneDetector) echoes_.Begin(p_.log.Identity().TablePath());
      return true;
    case ObservationRun::StartOutcome::kHeldElsewhere:
      p_.dialogs.Message(p_.window.windowTitle(), QString::fromStdString(run_->ClaimError()),
                         MessageIcon::kWarning, AnswerButtons::kOk);
      return false;
    case ObservationRun::StartOutcome::kDeviceRefused:
      p_.dialogs.Message(p_.window.windowTitle(), kRecordingDeviceError, MessageIcon::kInformation,
                         AnswerButtons::kOk);
      return false;
  }
  return false;
}

void RecordingController::Stop() { run_->Stop(); }

}  // namespace sky
