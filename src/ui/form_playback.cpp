// TForm1: the playback handlers.
#include <QToolButton>

#include "ui/form.h"
#include "ui/playback_controller.h"
#include "ui/recording_panel.h"

namespace sky {

// The state is read at the click itself and passed on as a plain flag: true when the button is now
// down, false when it has come up.
void TForm1::PlaycontinueSpeedButtonClick() {
  playback_->PlayButtonClicked(controlPanel_->IsDown(RecordingPanel::PushButton::kPlayContinue));
}

void TForm1::startplay() { playback_->Start(); }

void TForm1::stopplay() { playback_->Stop(); }

void TForm1::PlayTimerTimer() { playback_->TimerTick(); }

void TForm1::eventtableDblClick() { playback_->PlaySingle(); }

}  // namespace sky
