// TForm1: the record and stop buttons, the mode label, the sample-rate menu and the trigger level.
#include <QAction>
#include <QLabel>
#include <QToolButton>

#include "common/mode_captions.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/event_table_panel.h"
#include "ui/form.h"
#include "ui/recording_panel.h"

namespace sky {

namespace {
const QColor kWhite(255, 255, 255);
const QColor kFuchsia(255, 0, 255);
}  // namespace

void TForm1::ShowMode(const QString& caption, bool fuchsia, bool now) {
  tablePanel_->ShowMode(caption, fuchsia ? kFuchsia : kWhite, now);
}

// One handler serves both presses: the button coming up ends the recording, the button going down
// begins one.
void TForm1::recordSpeedButtonClick() {
  if (!controlPanel_->IsDown(RecordingPanel::PushButton::kRecord)) {
    ShowMode(kModeStop);
    stoprecord();
    popupenable();
    return;
  }
  // The table commands go off before the blinking, which takes 3 x (200 + 200) = 1200 ms, and the
  // stop handlers turn them on again through popupenable.
  popupdisable();
  for (int blink = 0; blink < 3; ++blink) {
    ShowMode(kModeRecording, false, true);
    Pause(200);
    ShowMode("", false, true);
    Pause(200);
  }
  ShowMode(kModeWaiting);
  startrecord();
}

// stoprecord sets activity_ to kNone, so after a recording the playback test below fails and only
// one of the two stops runs.
void TForm1::stopSpeedButtonClick() {
  if (activity_ == Activity::kRecording) stoprecord();
  if (activity_ == Activity::kPlayback) stopplay();
  activity_ = Activity::kNone;
  controlPanel_->SetDown(RecordingPanel::PushButton::kStop, false);
  ShowMode(kModeStop);
  popupenable();
}

void TForm1::N110251Click() { SetSampleRate(11025); }

void TForm1::N220501Click() { SetSampleRate(22050); }

void TForm1::N441001Click() { SetSampleRate(44100); }

void TForm1::SetSampleRate(int rate) {
  actions_->ShowSampleRate(rate);
  sampleRate_ = rate;
}

void TForm1::UpDown3ChangingEx(int value) {
  // The user's edit: TriggerLevel takes it, once, and the dial shows it.
  const auto level = static_cast<uint8_t>(value);
  // The cast above keeps the low eight bits, so the control's range has to stay within 0 to 255;
  // 256 would be stored as 0.
  shared_.triggerLevel.store(level);
  if (indicator_) indicator_->SetCompareLevel(level);
}

}  // namespace sky
