// TForm1: the event table's handlers, the commands on the table as a whole, auto-save and the
// scheduled shutdown, and the wiring of the table and playback controllers.
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include "ui/actions.h"
#include "ui/chart_controller.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/playback_controller.h"
#include "ui/recording_controller.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "ui/table_controller.h"
#include "ui/up_down.h"

namespace sky {

// The dialogs, the table panel, the clock and the chart are dereferenced here, so they must
// already exist. The lambdas that capture p by reference refer to the panel itself, not to the
// local name, so they stay valid after this method returns, as long as the panel lives.
void TForm1::CreateControllers() {
  RecordingPanel& p = *controlPanel_;
  table_ = std::make_unique<TableController>(TableController::Parts{
      *this,
      *dialogs_,
      *tablePanel_,
      log_,
      *clock_,
      *chart_,
      options_.power,
      [this](int ms) { Pause(ms); },
      [this](const std::function<bool()>& finished) { ServeWorkersUntil(finished); },
      [this] { return activity_ == Activity::kRecording; },
      [this] { stoprecord(); },
      [this] {
        // The button is put down first, as a click would leave it; stopSpeedButtonClick then
        // releases it.
        controlPanel_->Toggle(RecordingPanel::PushButton::kStop, true);
        stopSpeedButtonClick();
      },
      [this] { AutoSaveTimerTimer(); },
      [&p] { return p.AutoSaveEnabled(); },
      [&p] { return p.AutoSavePeriod(); },
      [&p] { return p.Shutdown(); },
  });
  // A timer that the controller creates itself calls PlayTimerTimer, which hands the tick back to
  // the controller's TimerTick.
  playback_ = std::make_unique<PlaybackController>(PlaybackController::Parts{
      log_,
      *tablePanel_,
      options_.player,
      options_.playTimer,
      [this] { PlayTimerTimer(); },
      [this](const QString& text) { ShowMode(text); },
      [this](bool playing) { activity_ = playing ? Activity::kPlayback : Activity::kNone; },
      [this] { return activity_ == Activity::kRecording; },
      [this] { stoprecord(); },
      [&p] { p.Toggle(RecordingPanel::PushButton::kPlayContinue, false); },
  });
}

void TForm1::DelEventClick() {
  // An empty table has no current row to name, so the question is not asked.
  if (log_.Table().EventCount() < 1) return;
  // The question names the row that goes, so that no other row is deleted unseen.
  const std::string_view name = log_.Table().Cell(log_.Table().CurrentRow(), kNameColumn);
  const QString question = "Удалить текущее событие " +
                           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                           "?";
  // Any answer but yes returns before the log is touched.
  if (dialogs_->Message(windowTitle(), question, MessageIcon::kWarning, AnswerButtons::kYesNo) !=
      Answer::kYes) {
    return;
  }
  // The option about the event's files is read after the answer, and the chart is rebuilt only
  // when the log reports success.
  if (log_.DeleteCurrentEvent(controlPanel_->DeleteEventFiles())) Fillchart();
}

void TForm1::DelAllEventClick() { table_->NewTable(); }

void TForm1::LoadfileClick() { table_->Load(); }

void TForm1::SaveFileClick() { table_->Save(); }

void TForm1::ReportClick() { table_->Report(); }

bool TForm1::FormClose() {
  // The settings are compared before Close runs; saving them is left to it as a function to call.
  return table_->Close({SettingsDiffer(), [this] { SaveSettings(); }});
}

void TForm1::eventtableClick() { log_.Table().ChooseCurrentRowAgain(); }

void TForm1::popupenable() { log_.Table().EnableTableCommands(); }

void TForm1::popupdisable() { log_.Table().DisableTableCommands(); }

void TForm1::AutoSaveCheckBoxClick() { recording_->RescheduleAutoSave(); }

void TForm1::AutoSaveTimerTimer() { recording_->TimerTick(); }

}  // namespace sky
