// TForm1, the main window: the composition root. It owns the core objects (the event log with
// its table, the wave view, the recording state, the settings file) and the panels, runs the
// start-up order, and keeps the handlers of the window, each forwarding to a panel or the core.
#pragma once

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/clock.h"
#include "eventlog/event_log.h"
#include "recording/shared_state.h"
#include "shell/activity.h"
#include "shell/settings.h"
#include "viewer/view_mode.h"

namespace sky {

class EventPlayer;
class PlayTimer;
class SystemPower;
class TIndicator;
class WaveInput;
class WaveView;
class ChartController;
class DialWidget;
class Dialogs;
class EventTablePanel;
class MainActions;
class PlaybackController;
class RecordingController;
class RecordingHost;
class RecordingPanel;
class SignalView;
class TableController;
class TForm5;
class UiSyncCall;
class WindowWeb;
struct SettingsControls;

struct FormOptions {
  // The program's arguments without the program's name: [TABLE.evt [/record]].
  QStringList arguments;
  // Null: the real message boxes. Tests answer through their own.
  Dialogs* dialogs = nullptr;
  // Null: the system clock.
  const Clock* clock = nullptr;
  // The label blinks' pause, in milliseconds, holding the main thread; null: a real pause.
  std::function<void(int)> pause;
  // Opens the desktop's recording-level mixer; false when there is none. Null: the real one.
  std::function<bool()> openMixer;
  // The sound input for recording; null: the default sound card input.
  std::function<std::unique_ptr<WaveInput>()> makeInput;
  // Null: the default sound output. Tests hear through their own.
  EventPlayer* player = nullptr;
  // The sequential playback's timer; null: a timer of the window running PlayTimerTimer.
  PlayTimer* playTimer = nullptr;
  // The scheduled shutdown's power-off; null: logind. Tests never power anything off.
  SystemPower* power = nullptr;
};

class TForm1 final : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(FormOptions options = {});
  ~TForm1() override;

  // Holds the window (no user input, no repaint) for the time given, while the workers' calls
  // are still served, so that a recording loses nothing to it.
  void Pause(int milliseconds);

  // For the tests: the models, the state and the controllers.
  EventLog& Log() { return log_; }
  WaveView& Wave() { return *waveView_; }
  SharedRecordingState& Shared() { return shared_; }
  int SampleRate() const { return sampleRate_; }
  int BurstWindow() const { return sampleRate_ / 10; }
  Activity CurrentActivity() const { return activity_; }
  // Audio the sound input dropped in the last recording, known once it has stopped.
  uint64_t LostAudioBytes() const;
  TIndicator* Indicator() const { return indicator_.get(); }
  const std::filesystem::path& SettingsPath() const { return settingsPath_; }
  bool HasSavedSnapshot() const { return snapshotTaken_; }
  RecordingPanel& ControlPanel() const { return *controlPanel_; }
  // What the recording's workers tell the window (the level, the automatic level, lost audio).
  RecordingHost& Host() const;
  PlaybackController& Playback() const { return *playback_; }
  TableController& Table() const { return *table_; }
  RecordingController& Recording() const { return *recording_; }
  ChartController& Chart() const { return *chart_; }
  // The station's web page, served while recording when its setting is on.
  WindowWeb& WebPage() const { return *web_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The handlers, under the names the behaviour gives them; each forwards to a panel, a
  // controller or the core.
  // Start-up and recording control.
  void FormCreate();
  void FormDestroy();
  void recordSpeedButtonClick();
  void stopSpeedButtonClick();
  void startrecord();
  void stoprecord();
  void N110251Click();
  void N220501Click();
  void N441001Click();
  void UpDown3ChangingEx(int value);

  // The event table and the commands on it as a whole.
  void DelEventClick();
  void DelAllEventClick();
  void LoadfileClick();
  void SaveFileClick();
  void ReportClick();
  // The close sequence: the settings, then the table. False keeps the window open.
  bool FormClose();
  void eventtableClick();
  void popupenable();
  void popupdisable();

  // The audio view.
  void FileView(const std::filesystem::path& path);
  void WavBoxClear();
  void n12Click();
  void N16Click();
  void C1Click();
  void N19Click();
  void UpDown8Changing(int contrast);

  // The hourly chart.
  void Fillchart();
  void N21Click();
  void N22Click();
  void UpDown7Click(int direction);

  // Playback.
  void PlaycontinueSpeedButtonClick();
  void startplay();
  void stopplay();
  void PlayTimerTimer();
  void eventtableDblClick();

  // Auto-save and the scheduled shutdown.
  void AutoSaveTimerTimer();
  void AutoSaveCheckBoxClick();

  // Settings.
  SettingsLoadResult LoadSettings();
  bool SaveSettings();
  void N4Click();

  // Layout, about box, mixer.
  void FormResize();
  void N6Click();
  void mixbuttonClick();

  void BuildWindow();
  void ConnectHandlers();
  // Main thread: serves the workers' synchronised calls, and nothing else, until finished().
  void ServeWorkersUntil(const std::function<bool()>& finished);
  bool CreateIndicator();
  // The unnamed empty table with its folder, made when missing (a start-up notice when it cannot
  // be).
  void MakeUnnamedFolder();
  // unattended: recording starts right after, so nothing may wait for an answer.
  void OpenCommandLineTable(const QString& file, bool unattended);
  // A problem of the start that does not stop it: standard error, the history, the status row.
  void StartupNotice(const std::string& text);
  void ShowStartupNotices();
  void SetSampleRate(int rate);
  void SetViewMode(ViewMode mode);
  // now: painted before this returns.
  void ShowMode(const QString& caption, bool fuchsia = false, bool now = false);
  bool SettingsDiffer();
  void Error(const QString& text);

  FormOptions options_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  SystemClock systemClock_;
  const Clock* clock_;

  std::filesystem::path settingsPath_;
  std::filesystem::path startDir_;
  EventLog log_;
  std::unique_ptr<WaveView> waveView_;
  SharedRecordingState shared_;
  int sampleRate_ = 44100;
  Activity activity_ = Activity::kNone;  // the record button's Tag
  SettingsSnapshot savedSnapshot_;
  QStringList startupNotices_;  // shown after the table's name until the table changes
  bool snapshotTaken_ = false;

  std::unique_ptr<TIndicator> indicator_;
  DialWidget* dial_ = nullptr;
  // The panels that listen to the core's models go before the models do (members after them),
  // and after the recording and the controllers below, whose last steps may still reach them.
  std::unique_ptr<MainActions> actions_;
  std::unique_ptr<SignalView> signalView_;
  std::unique_ptr<EventTablePanel> tablePanel_;
  std::unique_ptr<ChartController> chart_;
  RecordingPanel* controlPanel_ = nullptr;
  TForm5* about_ = nullptr;
  UiSyncCall* sync_ = nullptr;
  std::unique_ptr<SettingsControls> settingsControls_;
  // The open table with auto-save and the shutdown, and playback; the player's sound sinks run
  // the event loop once as they go, so the views must still be whole then.
  void CreateControllers();
  std::unique_ptr<TableController> table_;
  std::unique_ptr<PlaybackController> playback_;
  // Goes first (its auto-save and shutdown act on the table controller). The recording: the
  // core's observation run, its clock, the window's side of the workers and the sound input,
  // made at start-up and kept for the whole run.
  void CreateRecording();
  std::unique_ptr<RecordingController> recording_;
  // Goes before the recording: its server reads the recording's clock and state.
  void CreateWebPage();
  std::unique_ptr<WindowWeb> web_;
};

}  // namespace sky
