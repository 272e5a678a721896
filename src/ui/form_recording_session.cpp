// TForm1: startrecord and stoprecord, on the recording controller with the sound card input.
#include <QAction>
#include <QLabel>

#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/event_table_panel.h"
#include "ui/form.h"
#include "ui/recording_controller.h"
#include "ui/table_controller.h"
#include "ui/ui_sync_call.h"
#include "ui/window_web.h"

namespace sky {

// The indicator is passed as a function that looks it up at each call, since it can be null and a
// pointer taken here would not follow a later change.
void TForm1::CreateRecording() {
  recording_ = std::make_unique<RecordingController>(RecordingController::Parts{
      *this, *dialogs_, *controlPanel_, *actions_, sync_->Calls(), log_, *clock_, shared_, *table_,
      [this] { return indicator_.get(); },
      [this](const char* caption, bool fuchsia) { ShowMode(caption, fuchsia); },
      options_.makeInput});
}

RecordingHost& TForm1::Host() const { return recording_->Host(); }

uint64_t TForm1::LostAudioBytes() const { return recording_->LostAudioBytes(); }

// The sound options are locked before anything starts and unlocked again if Start fails. Only a
// successful start sets activity_ and tells the web page, so a failed one leaves nothing for
// stoprecord to undo.
void TForm1::startrecord() {
  actions_->SetSoundOptionsEnabled(false);
  if (activity_ == Activity::kPlayback) stopplay();
  if (!recording_->Start(sampleRate_)) {
    actions_->SetSoundOptionsEnabled(true);
    return;
  }
  activity_ = Activity::kRecording;
  web_->RecordingStarted();
}

// A call while nothing records does nothing. activity_ stays kRecording until Stop returns, so
// calls served during the wait still see a recording; the chart is rebuilt last.
void TForm1::stoprecord() {
  if (activity_ != Activity::kRecording) return;
  // The stop serves the workers' calls while it waits for them.
  recording_->Stop();
  web_->RecordingStopped();
  activity_ = Activity::kNone;
  if (indicator_) indicator_->SetLevel(0);
  ShowMode(tablePanel_->ModeText());
  actions_->SetSoundOptionsEnabled(true);
  Fillchart();
}

}  // namespace sky
