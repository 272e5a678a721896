// TForm1: the table commands, the report, playback, auto-save and the scheduled shutdown, each
// handler forwarding to the core's steps with the window's side of them kept here.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "eventlog/autosave_event_log.h"
#include "eventlog/autosave_timer.h"
#include "eventlog/table_commands.h"
#include "platform/qt_event_player.h"
#include "platform/qt_play_timer.h"
#include "platform/system_power_logind.h"
#include "statistics/report_command.h"
#include "ui/actions.h"
#include "ui/event_table_panel.h"
#include "ui/form.h"
#include "ui/form_parts.h"
#include "ui/recording_panel.h"
#include "ui/table_command_ui.h"
#include "ui/up_down.h"
#include "viewer/sequential_playback.h"

namespace sky {

// What the sequential playback asks of the window.
class WindowPlaybackHost final : public PlaybackHost {
 public:
  // The references are kept, not copied, so the log, the table panel and the button must outlive
  // the host. The functions stand for the form's own state and handlers.
  struct Parts {
    EventLog& log;
    EventTablePanel& table;
    QToolButton& playButton;
    std::function<void(const QString&)> showMode;
    std::function<void(bool)> setPlaying;
    std::function<bool()> recording;
    std::function<void()> stopRecording;
    std::function<void(bool)> tableCommands;
  };
  explicit WindowPlaybackHost(Parts parts) : p_(std::move(parts)) {}

  int EventCount() const override { return p_.log.Table().EventCount(); }
  int CurrentRow() const override { return p_.log.Table().CurrentRow(); }
  void SelectRow(int row) override { p_.log.Table().SetCurrentRow(row); }
  std::optional<std::filesystem::path> AudioPathOfRow(int row) const override {
    return p_.log.AudioPathOfRow(row);
  }
  void SetTableInputEnabled(bool enabled) override { p_.table.SetInputEnabled(enabled); }
  void ShowMode(std::string_view text) override {
    // A string_view need not end in a zero byte, so the length goes along with the pointer.
    p_.showMode(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  void SetPlaying(bool playing) override { p_.setPlaying(playing); }
  bool Recording() const override { return p_.recording(); }
  void StopRecording() override { p_.stopRecording(); }
  void EnableTableCommands() override { p_.tableCommands(true); }
  void DisableTableCommands() override { p_.tableCommands(false); }
  // In Qt setChecked emits toggled but not clicked, so a handler connected to clicked does not run
  // from here.
  void ReleasePlayButton() override { p_.playButton.setChecked(false); }

 private:
  Parts p_;
};

// The scheduled shutdown stops recording as the stop button does.
class StopButtonControl final : public RecordingControl {
 public:
  explicit StopButtonControl(std::function<void()> press) : press_(std::move(press)) {}
  void StopRecording() override { press_(); }

 private:
  std::function<void()> press_;
};

// Defined here, where the headers above complete the types that the station's unique_ptr members
// delete.
TForm1::Station::~Station() = default;

// Builds the station from the bottom up: the table UI before the commands that refer to it, and
// the host, timer and player before the playback. The callbacks capture this, so the form has to
// outlive their use, and the panels, the dialogs and the clock must exist before the call.
void TForm1::CreateStation() {
  station_ = std::make_unique<Station>();
  Station& s = *station_;
  s.ui = std::make_unique<WindowTableUi>(WindowTableUi::Parts{
      *this, *dialogs_, *tablePanel_, [this](int ms) { Pause(ms); },
      // Only closing gets here while recording; the files must not be written meanwhile.
      [this] { stoprecord(); }});
  s.commands = std::make_unique<TableCommands>(log_, *s.ui);

  s.playbackHost = std::make_unique<WindowPlaybackHost>(WindowPlaybackHost::Parts{
      log_, *tablePanel_, *controlPanel_->PlaycontinueSpeedButton,
      [this](const QString& text) { ShowMode(text); },
      [this](bool playing) { activity_ = playing ? Activity::kPlayback : Activity::kNone; },
      [this] { return activity_ == Activity::kRecording; }, [this] { stoprecord(); },
      [this](bool on) {
        if (on) {
          popupenable();
        } else {
          popupdisable();
        }
      }});
  // A player or timer handed in through options_ is used as it is and stays with its owner.
  // Otherwise the station creates one and keeps it in ownPlayer or ownTimer, so the raw pointer
  // passed on stays valid as long as the station holds it.
  EventPlayer* player = options_.player;
  if (!player) player = (s.ownPlayer = std::make_unique<QtEventPlayer>()).get();
  PlayTimer* timer = options_.playTimer;
  if (!timer)
    timer = (s.ownTimer = std::make_unique<QtPlayTimer>([this] { PlayTimerTimer(); })).get();
  s.playback = std::make_unique<SequentialPlayback>(*s.playbackHost, *timer, *player);

  // Auto-save and the save before a shutdown write a copy while the recorder's calls are served.
  s.writer = std::make_unique<EventLogTableWriter>(
      log_, [this](const std::function<bool()>& finished) { ServeWorkersUntil(finished); });
  s.history = std::make_unique<FolderHistory>(*clock_, [this] { return log_.Identity().TableDir; });
  s.stopControl = std::make_unique<StopButtonControl>([this] {
    // The button goes down first, as with a user's click; stopSpeedButtonClick then releases it
    // after stopping.
    controlPanel_->stopSpeedButton->setChecked(true);
    stopSpeedButtonClick();
  });
  // Left null when options_ supplies the power control. AutoSaveTimerTimer makes the same test
  // before it dereferences ownPower, so the two conditions must stay in step.
  if (!options_.power) s.ownPower = std::make_unique<LogindSystemPower>();
  // Runs from start-up to the end; its ticks do something only while recording.
  s.autoSaveTimer = new QTimer(this);
  // The form is the timer's parent and deletes it.
  s.autoSaveTimer->setInterval(kAutoSaveTimerMs);
  connect(s.autoSaveTimer, &QTimer::timeout, this, &TForm1::AutoSaveTimerTimer);
  s.autoSaveTimer->start();
}

void TForm1::DelAllEventClick() {
  if (station_->commands->NewTableCommand()) Fillchart();
}

void TForm1::LoadfileClick() {
  // The chart belongs to the table shown: after a damaged table too, and after a load while
  // recording.
  const LoadOutcome outcome = station_->commands->LoadCommand(activity_ == Activity::kRecording);
  // The chart is left alone only when nothing was opened and the table still has events: NotOpened
  // with 12 events skips Fillchart, while NotOpened with 0 events rebuilds the chart, as does
  // every other outcome.
  if (outcome != LoadOutcome::NotOpened || log_.Table().EventCount() == 0) Fillchart();
}

void TForm1::SaveFileClick() { station_->commands->SaveCommand(); }

void TForm1::ReportClick() { RunReportCommand(log_, *station_->ui, chart_); }

bool TForm1::FormClose() {
  // SettingsDiffer is worked out before the closing steps start, while the saving is passed as a
  // function and happens only if they call it.
  return station_->commands->FormClose({SettingsDiffer(), [this] { SaveSettings(); }});
}

void TForm1::PlaycontinueSpeedButtonClick() {
  station_->playback->PlayButtonClicked(controlPanel_->PlaycontinueSpeedButton->isChecked());
}

void TForm1::startplay() { station_->playback->Start(); }

void TForm1::stopplay() { station_->playback->Stop(); }

void TForm1::PlayTimerTimer() { station_->playback->TimerTick(); }

void TForm1::eventtableDblClick() { station_->playback->PlaySingle(); }

// -1 stands for auto-save switched off, so a caller must test for it before using the result as a
// minute.
int TForm1::AutoSaveMinute() const {
  return station_->autoSave.enabled ? station_->autoSave.minute : -1;
}

void TForm1::AutoSaveCheckBoxClick() {
  AutoSaveSchedule& schedule = station_->autoSave;
  schedule.enabled = controlPanel_->AutoSaveCheckBox->isChecked();
  schedule.period = controlPanel_->UpDown6->value();
  ScheduleAutoSave(schedule, clock_->NowUtc());
}

void TForm1::AutoSaveTimerTimer() {
  Station& s = *station_;
  RecordingPanel& p = *controlPanel_;
  // A new period counts from the next time the minute is worked out.
  s.autoSave.period = p.UpDown6->value();
  // The combo boxes give positions counted from 0, or -1 with nothing selected, not the day, month
  // or hour shown as their text.
  const ShutdownSchedule shutdown{p.ShutDownCheckBox->isChecked(), p.DayComboBox->currentIndex(),
                                  p.MonthComboBox->currentIndex(), p.HourComboBox->currentIndex()};
  SystemPower& power = options_.power ? *options_.power : *s.ownPower;
  RunTimerTick(activity_ == Activity::kRecording, s.autoSave, shutdown, clock_->NowUtc(),
               StationHooks{*s.writer, *s.history, *s.ui, *s.stopControl, power});
}

}  // namespace sky
