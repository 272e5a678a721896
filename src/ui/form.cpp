#include "ui/form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/mode_captions.h"
#include "common/safe_file.h"
#include "eventlog/first_save.h"
#include "eventlog/history_log.h"
#include "eventlog/table_commands.h"
#include "platform/data_files.h"
#include "platform/recording_mixer.h"
#include "shell/dial_bitmap.h"
#include "shell/indicator.h"
#include "ui/about_box.h"
#include "ui/actions.h"
#include "ui/chart_controller.h"
#include "ui/chart_panel.h"
#include "ui/dial_widget.h"
#include "ui/event_table_model.h"
#include "ui/event_table_panel.h"
#include "ui/playback_controller.h"
#include "ui/qt_dialogs.h"
#include "ui/recording_controller.h"
#include "ui/recording_panel.h"
#include "ui/settings_binding.h"
#include "ui/signal_view.h"
#include "ui/table_controller.h"
#include "ui/ui_sync_call.h"
#include "ui/up_down.h"
#include "ui/window_accessibility.h"
#include "ui/window_web.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

constexpr int kMinWidth = 415;
constexpr int kMaxWidth = 612;
constexpr int kMinHeight = 540;
constexpr int kMaxHeight = 768;
constexpr int kWideFrom = 451;  // from this width on the right-hand controls have room
constexpr int kTableTop = 168;
constexpr int kChartHeight = 195;

fs::path SettingsFileInWorkingFolder() {
  std::error_code ec;
  const fs::path path = fs::absolute(kSettingsFileName, ec);
  return ec ? fs::path(kSettingsFileName) : path;
}

}  // namespace

TForm1::TForm1(FormOptions options)
    : options_(std::move(options)),
      settingsPath_(SettingsFileInWorkingFolder()),
      startDir_(settingsPath_.parent_path()),
      log_(startDir_),
      waveView_(std::make_unique<WaveView>()) {
  if (options_.dialogs) {
    dialogs_ = options_.dialogs;
  } else {
    ownDialogs_ = std::make_unique<QtDialogs>(this);
    dialogs_ = ownDialogs_.get();
  }
  clock_ = options_.clock ? options_.clock : &systemClock_;
  BuildWindow();
  ConnectHandlers();
  FormCreate();
}

// The members go in the order that keeps each whole for those still using it: the recording,
// then the table and playback controllers (the player's sound sinks run the event loop once as they
// go, so the views must still be whole then), then the panels, then the models they listen to.
TForm1::~TForm1() { FormDestroy(); }

void TForm1::BuildWindow() {
  setObjectName("Form1");
  setWindowTitle("Skyecholog");
  InstallMainWindowAccessibility();
  // The layout is given in pixels; a small font keeps every caption inside its place.
  QFont small("DejaVu Sans");
  small.setPixelSize(11);
  setFont(small);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(grey);
  setAutoFillBackground(true);

  actions_ = std::make_unique<MainActions>(log_.Table(), this);
  signalView_ = std::make_unique<SignalView>(*waveView_, log_, this);
  signalView_->move(0, 0);
  tablePanel_ = std::make_unique<EventTablePanel>(log_.Table(), this);
  controlPanel_ = new RecordingPanel(this);
  chart_ = std::make_unique<ChartController>(log_.Table(), *this,
                                             [this](const QString& text) { Error(text); });
  sync_ = new UiSyncCall(this);

  // The popup menu opens over the table, the control panel and the audio view; the shortcuts
  // work while the focus is in the table or the control panel.
  const auto attachMenu = [this](QWidget* host) { actions_->AttachTo(host); };
  tablePanel_->OfferMenuHost(attachMenu);
  actions_->AttachTo(controlPanel_);
  signalView_->OfferMenuHost(attachMenu);

  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(kMaxWidth, kMaxHeight);
  move(285, 7);
  resize(kMinWidth, 667);

  settingsControls_ = std::make_unique<SettingsControls>(SettingsControls{
      *controlPanel_,
      *actions_,
      *signalView_,
      [this] { return sampleRate_; },
      [this](int rate) { SetSampleRate(rate); },
      [this] { return shared_.triggerLevel.load(); },
      [this](uint8_t level) { shared_.triggerLevel.store(level); },
      [this](ViewMode mode) {
        if (mode == ViewMode::kOscillogram) N16Click();
        if (mode == ViewMode::kSpectrogram) N19Click();
        if (mode == ViewMode::kSpectrum) C1Click();
      },
      [this](int contrast) { waveView_->SetContrast(contrast); },
      [this](bool on) { waveView_->SetFillMode(on); },
      [this](bool on) { chart_->SetMarksVisible(on); },
      [this] { return web_->Settings(); },
      [this](const WebServerSettings& web) { web_->SetSettings(web); },
  });
  // The recording's auto-save and shutdown act on the open table, so it comes after the table's
  // controller.
  CreateControllers();
  CreateRecording();
  CreateWebPage();
  FormResize();
}

void TForm1::ConnectHandlers() {
  MainActions& a = *actions_;
  connect(&a, &MainActions::deleteEventChosen, this, &TForm1::DelEventClick);
  connect(&a, &MainActions::sampleRateChosen, this, [this](int rate) {
    if (rate == 11025) N110251Click();
    if (rate == 22050) N220501Click();
    if (rate == 44100) N441001Click();
  });
  connect(&a, &MainActions::viewModeChosen, this, [this](ViewMode mode) {
    if (mode == ViewMode::kOscillogram) N16Click();
    if (mode == ViewMode::kSpectrum) C1Click();
    if (mode == ViewMode::kSpectrogram) N19Click();
  });
  connect(&a, &MainActions::fillModeToggled, this, &TForm1::n12Click);
  connect(&a, &MainActions::saveSettingsChosen, this, &TForm1::N4Click);
  connect(&a, &MainActions::aboutChosen, this, &TForm1::N6Click);
  connect(&a, &MainActions::newTableChosen, this, &TForm1::DelAllEventClick);
  connect(&a, &MainActions::loadTableChosen, this, &TForm1::LoadfileClick);
  connect(&a, &MainActions::saveTableChosen, this, &TForm1::SaveFileClick);
  connect(&a, &MainActions::reportChosen, this, &TForm1::ReportClick);
  connect(&a, &MainActions::chartAutoUpdateToggled, this, &TForm1::N21Click);
  connect(&a, &MainActions::chartMarksToggled, this, &TForm1::N22Click);
  connect(&chart_->Panel(), &ChartPanel::zoomPressed, this, &TForm1::UpDown7Click);
  connect(tablePanel_.get(), &EventTablePanel::rowActivated, this, &TForm1::eventtableDblClick);

  RecordingPanel& p = *controlPanel_;
  connect(&p, &RecordingPanel::recordSpeedButtonClicked, this, &TForm1::recordSpeedButtonClick);
  connect(&p, &RecordingPanel::stopSpeedButtonClicked, this, &TForm1::stopSpeedButtonClick);
  connect(&p, &RecordingPanel::PlaycontinueSpeedButtonClicked, this,
          &TForm1::PlaycontinueSpeedButtonClick);
  connect(&p, &RecordingPanel::autoSaveToggled, this, &TForm1::AutoSaveCheckBoxClick);
  connect(&p, &RecordingPanel::triggerLevelEdited, this, &TForm1::UpDown3ChangingEx);
  connect(&p, &RecordingPanel::mixerChosen, this, &TForm1::mixbuttonClick);
  connect(signalView_.get(), &SignalView::contrastChanged, this, &TForm1::UpDown8Changing);
}

void TForm1::FormCreate() {
  // Steps 1 to 3: the view is empty and the rate is 44100 (members); the unnamed table's folder,
  // made only when the unnamed table is the one used: a table named on the command line must not
  // leave an empty noname/ beside it (it is made later if that table does not open).
  const QStringList& args = options_.arguments;
  const bool tableNamed = !args.isEmpty() && args[0] != "/record";
  log_.Table().SetTableSaved(true);
  // A first save of the unnamed table that was stopped halfway is finished before the unnamed
  // table's folder is used again.
  if (const auto finished = FinishStoppedFirstSave(startDir_)) StartupNotice(*finished);
  if (!tableNamed) MakeUnnamedFolder();
  // Step 4.
  tablePanel_->ShowMessage("noname");
  ShowStartupNotices();
  // Step 5: a start line that cannot be written is lost, and the start goes on.
  std::string historyError;
  if (!AppendHistory(log_.Identity().TableDir, HistoryLabel::kStart, clock_->NowUtc(),
                     &historyError)) {
    StartupNotice(historyError);
  }
  // Steps 7 and 8: the grid's header is the model's; the count and the mode.
  tablePanel_->ShowCount();
  ShowMode(kModeStop);
  // Step 9: the shutdown selectors at today's UTC date and hour.
  const UtcTime now = clock_->NowUtc();
  controlPanel_->ShowShutdownTime(now.day - 1, now.month - 1, now.hour);
  // Step 10.
  if (!CreateIndicator()) {
    if (tableNamed) MakeUnnamedFolder();
    return;
  }
  // Step 11. A first start, without any settings file, shows events as oscillograms: with no
  // view mode chosen they would show no picture at all.
  std::error_code noFile;
  const bool firstStart = !fs::exists(fs::symlink_status(settingsPath_, noFile));
  const SettingsLoadResult settings = LoadSettings();
  if (!settings.complete) {
    Error(QString::fromStdString(settings.error));
    if (tableNamed) MakeUnnamedFolder();
    return;
  }
  if (!settings.notice.empty()) StartupNotice(settings.notice);
  for (const std::string& warning : settings.rangeWarnings) StartupNotice(warning);
  if (firstStart) N16Click();
  TakeSnapshotOfControls(*settingsControls_, savedSnapshot_);
  chart_->SetAutoUpdate(actions_->ChartAutoUpdate());
  snapshotTaken_ = true;
  // Step 12: TriggerLevel holds the level; the dial and the control show it, within the
  // control's range.
  const uint8_t level = BoundTriggerLevelSetting(shared_.triggerLevel.load());
  shared_.triggerLevel.store(level);
  indicator_->SetCompareLevel(level);
  controlPanel_->ShowTriggerLevel(level);
  // Step 13.
  if (tableNamed) {
    const bool record = args.size() > 1 && args[1] == "/record";
    OpenCommandLineTable(args[0], /*unattended=*/record);
    if (log_.Identity().IsUnnamed()) MakeUnnamedFolder();
    // A table that no save could write would keep its rows only until the window closes: the
    // recording is refused now rather than at the first auto-save, and nobody needs to be there.
    std::string reason;
    if (record && !MayReplaceFile(log_.Identity().TablePath(), &reason)) {
      StartupNotice(std::string(kTableNotSavedText) + " (" + reason +
                    "); the recording was not started");
    } else if (record) {
      controlPanel_->SetDown(RecordingPanel::PushButton::kRecord, true);
      recordSpeedButtonClick();
    }
  }
}

void TForm1::MakeUnnamedFolder() {
  if (const auto error = log_.NewTable()) StartupNotice(error->Text());
}

void TForm1::StartupNotice(const std::string& text) {
  // Nobody may be there to click a box before an unattended start: the problem is told where it
  // can be read later, and the start goes on.
  std::fprintf(stderr, "skyecholog: %s\n", text.c_str());
  AppendHistoryText(log_.Identity().TableDir, FormatWarningLine(clock_->NowUtc(), text));
  startupNotices_.append(QString::fromStdString(text));
  ShowStartupNotices();
}

void TForm1::ShowStartupNotices() {
  if (startupNotices_.isEmpty()) return;
  const QString name = QString::fromStdString(log_.Identity().TableName());
  tablePanel_->ShowMessage(name + " - " + startupNotices_.join("; "));
  tablePanel_->SetMessageToolTip(startupNotices_.join("\n"));
}

bool TForm1::CreateIndicator() {
  PixelSurface picture;
  std::string error;
  // The working folder's own dial first, else the one installed with the program.
  if (!LoadDialBitmap(FindDataFile("ind1.bmp"), picture, &error)) {
    Error(QString::fromStdString(error));
    return false;
  }
  // The hands are painted into the picture; the widget shows it before the write returns.
  indicator_ = std::make_unique<TIndicator>(std::move(picture), [this] {
    if (dial_) dial_->RepaintNow();
  });
  dial_ = new DialWidget(*indicator_, controlPanel_);
  controlPanel_->PlaceDial(dial_);
  indicator_->SetCompareLevelColor1(0xFFFFFF);
  indicator_->SetCompareLevelColor2(0x800080);
  indicator_->SetCompareLevelColor3(0xFFFFFF);
  indicator_->SetLevel(1);
  return true;
}

void TForm1::OpenCommandLineTable(const QString& file, bool unattended) {
  const OpenResult opened = log_.OpenTable(file.toStdString());
  if (!opened.load.ok()) {
    const UserMessage& m = opened.load.message;
    dialogs_->Message(QString::fromStdString(m.caption), QString::fromStdString(m.text), m.icon,
                      AnswerButtons::kOk);
    return;
  }
  if (opened.missingFolderWarning) {
    // Recording follows at once: the folder has been made, so the warning needs no answer.
    if (unattended) {
      StartupNotice(*opened.missingFolderWarning);
    } else {
      dialogs_->Message(windowTitle(), QString::fromStdString(*opened.missingFolderWarning),
                        MessageIcon::kWarning, AnswerButtons::kOk);
    }
  }
  if (opened.folderError) {
    if (unattended) {
      StartupNotice(opened.folderError->Text());
    } else {
      Error(QString::fromStdString(opened.folderError->Text()));
    }
  }
  popupenable();
  tablePanel_->ShowMessage(QString::fromStdString(log_.Identity().TableName()));
  ShowStartupNotices();
  signalView_->ShowCurrentRowFile();
  // The chart must not contradict the table, nor grow from nothing with the automatic update.
  Fillchart();
}

void TForm1::FormDestroy() { stoprecord(); }

void TForm1::Error(const QString& text) {
  dialogs_->Message(windowTitle(), text, MessageIcon::kError, AnswerButtons::kOk);
}

void TForm1::resizeEvent(QResizeEvent*) { FormResize(); }

void TForm1::FormResize() {
  const int w = width();
  controlPanel_->ShowWideControls(w >= kWideFrom);
  signalView_->FitWidth(w);
  ChartPanel& chart = chart_->Panel();
  chart.setGeometry(0, height() - kChartHeight, w, kChartHeight);
  controlPanel_->setGeometry(0, chart.y() - controlPanel_->height() - 1, w,
                             controlPanel_->height());
  tablePanel_->Place(kTableTop, controlPanel_->y(), w);
  signalView_->ShowCurrentRowFile();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!FormClose()) return event->ignore();
  event->accept();
}

void TForm1::N6Click() {
  if (!about_) about_ = new TForm5(this);
  about_->exec();
}

void TForm1::mixbuttonClick() {
  const bool opened = options_.openMixer ? options_.openMixer() : OpenRecordingMixer();
  if (!opened) {
    dialogs_->Message(windowTitle(), "Регулятор уровня записи не найден (нужен pavucontrol).",
                      MessageIcon::kInformation, AnswerButtons::kOk);
  }
}

void TForm1::Pause(int milliseconds) {
  if (options_.pause) return options_.pause(milliseconds);
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<uint16_t>(milliseconds));
  ServeWorkersUntil([until] { return std::chrono::steady_clock::now() >= until; });
}

void TForm1::ServeWorkersUntil(const std::function<bool()>& finished) {
  while (!finished()) {
    sync_->Calls().ServePending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace sky
