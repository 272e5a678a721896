// TForm1: startrecord and stoprecord, on the core's table recorder with the sound card input.
#include <QAction>
#include <QLabel>

#include "eventlog/recording_claim.h"
#include "platform/qt_wave_input.h"
#include "recording/recording_clock.h"
#include "recording/recording_device_error.h"
#include "recording/table_recorder.h"
#include "recording/tone_event_recorder.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/event_table_panel.h"
#include "ui/form.h"
#include "ui/form_parts.h"
#include "ui/recording_link.h"
#include "ui/ui_sync_call.h"
#include "ui/window_web.h"

namespace sky {

TForm1::Recording::~Recording() = default;

void TForm1::CreateRecording() {
  recording_ = std::make_unique<Recording>();
  recording_->clock = std::make_unique<RecordingClock>(std::nullopt, clock_);
  recording_->link = std::make_unique<RecordingLink>(RecordingLink::Parts{
      *controlPanel_, *actions_, sync_->Calls(), log_, *clock_, recording_->options, shared_,
      [this] { return indicator_.get(); },
      [this](const char* caption, bool fuchsia) { ShowMode(caption, fuchsia); }});
  recording_->recorder = std::make_unique<TableRecorder>(TableRecorderServices{
      log_, recording_->options, *recording_->link, sync_->Calls(), shared_, *recording_->clock});
  log_.SetEchoLog(&recording_->echoes);
}

RecordingHost& TForm1::Host() const { return *recording_->link; }

uint64_t TForm1::LostAudioBytes() const { return recording_->recorder->LostBytes(); }

void TForm1::startrecord() {
  actions_->SetSoundOptionsEnabled(false);
  if (activity_ == Activity::kPlayback) stopplay();
  Recording& r = *recording_;
  if (!r.input)
    r.input = options_.makeInput
                  ? options_.makeInput()
                  : std::make_unique<QtWaveInput>(std::string(), kWindowBlockMilliseconds);
  // One recorder at a time per table (the headless one included); the claim also removes what a
  // killed recorder left. A folder that cannot be locked at all does not stop the recording: its
  // event files are reported per row as before.
  RecordingClaim::Result claimed = RecordingClaim::Take(log_.Identity());
  if (claimed.heldElsewhere) {
    dialogs_->Message(windowTitle(), QString::fromStdString(claimed.error), MessageIcon::Warning,
                      AnswerButtons::Ok);
    actions_->SetSoundOptionsEnabled(true);
    return;
  }
  r.claim = std::move(claimed.claim);
  r.recorder->ContinueOrdinalsFromTable();
  TableRecordingInput input;
  input.wave = r.input.get();
  input.sampleRate = sampleRate_;
  // The tone detector's measurements go beside the table whenever it is written. Main thread
  // (the host's side of the recorder).
  input.onToneMeasurement = [this](const ToneMeasurement& m, std::string_view name) {
    const ToneFinding& f = m.finding;
    recording_->echoes.Add(log_.Identity().TablePath(),
                           {std::string(name), m.start, m.seconds, f.peakSnrDb, f.dopplerHz,
                            EchoClassName(f.kind), f.kept});
  };
  if (r.recorder->Start(input) != WaveResult::kOk) {
    dialogs_->Message(windowTitle(), kRecordingDeviceError, MessageIcon::Information,
                      AnswerButtons::Ok);
    r.claim.reset();
    actions_->SetSoundOptionsEnabled(true);
    return;
  }
  if (r.options.Latest().toneDetector) r.echoes.Begin(log_.Identity().TablePath());
  AutoSaveCheckBoxClick();
  activity_ = Activity::kRecording;
  web_->RecordingStarted();
}

void TForm1::stoprecord() {
  if (activity_ != Activity::kRecording) return;
  // The stop serves the workers' calls while it waits for them.
  recording_->recorder->Stop();
  web_->RecordingStopped();
  recording_->claim.reset();
  activity_ = Activity::kNone;
  if (indicator_) indicator_->SetLevel(0);
  ShowMode(tablePanel_->ModeText());
  actions_->SetSoundOptionsEnabled(true);
  Fillchart();
}

}  // namespace sky
