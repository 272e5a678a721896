// Recording in the window from the test sound server: bursts played into its sink come back as
// rows, files and the view of the first event; a stop during an event keeps nothing of it; the
// label blinks hold the window but lose no audio, and neither do an auto-save and the save
// before a scheduled shutdown of a large table on a slow disk.
#include <dlfcn.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <random>

#include "eventlog/system_power.h"
#include "eventlog/table_file.h"
#include "shell/indicator.h"
#include "support/fixed_time.h"
#include "ui/actions.h"
#include "ui/event_table_panel.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "ui/table_controller.h"
#include "ui/up_down.h"
#include "window_fixture.h"

namespace sky::test {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// Silence with 1 kHz bursts of magnitude 100: (start, length) in seconds.
fs::path WriteBursts(const fs::path& folder, const std::vector<std::pair<double, double>>& bursts,
                     double seconds) {
  std::vector<uint8_t> samples(static_cast<size_t>(seconds * kRate), 128);
  for (const auto& [start, length] : bursts) {
    for (auto i = static_cast<size_t>(start * kRate); i < (start + length) * kRate; ++i) {
      samples[i] =
          static_cast<uint8_t>(128 + std::lround(100 * std::sin(2 * M_PI * 1000.0 * i / kRate)));
    }
  }
  const fs::path path = folder / "bursts.wav";
  std::ofstream(path, std::ios::binary) << WavBytes(kRate, samples);
  return path;
}

// Receiver noise (RMS 6 counts) with two fading echoes of a 1200 Hz carrier at an amplitude of
// 40, far under a trigger level of 127: only the tone detector can find them.
fs::path WriteToneEchoes(const fs::path& folder, double seconds) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 6);
  std::vector<uint8_t> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double value = 128 + noise(random);
    for (const double start : {1.5, 4.5}) {
      if (t >= start && t < start + 0.8) {
        value += 40 * std::exp(-(t - start) / 0.25) * std::sin(2 * M_PI * 1200.0 * t);
      }
    }
    samples[i] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  }
  const fs::path path = folder / "echoes.wav";
  std::ofstream(path, std::ios::binary) << WavBytes(kRate, samples);
  return path;
}

// paplay into the test server's sink, in the background.
std::unique_ptr<QProcess> Play(const fs::path& wav) {
  auto player = std::make_unique<QProcess>();
  player->start("paplay", {"--device=skyecholog_sink", QString::fromStdString(wav.string())});
  if (!player->waitForStarted(5000)) qFatal("paplay did not start");
  return player;
}

std::vector<fs::path> WavFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  }
  return files;
}

// Waits until the level monitor polls the input (it moves the dial from the 1 of the start), so
// that the sound played next is recorded from its beginning.
void WaitUntilListening(TForm1& window) {
  QTRY_VERIFY_WITH_TIMEOUT(window.Indicator()->Level() != 1, 10000);
}

// Fixed options: no automatic level, so the trigger level stays at 20.
void WriteSettings(const WorkingFolder& folder) {
  folder.Write("Skyecholog.ini", "[Record_Options]\nAutoLevel=Off\nTimeStop=1\n");
}

// The window on the unnamed table with the fixed options, shown.
std::unique_ptr<TForm1> ShownWindow(const WorkingFolder& folder, ScriptedDialogs& boxes) {
  WriteSettings(folder);
  auto window = MakeWindow(boxes);
  window->show();
  return window;
}

// A window recording into obs.evt of one event from the command line: a burst played into the
// test server becomes its second row with the event's file, and the stop button ends it.
void RecordABurstIntoObsAndStop(TForm1& window, const WorkingFolder& folder) {
  WaitUntilListening(window);
  const auto player = Play(WriteBursts(folder.Path(), {{1.0, 0.5}}, 4.5));
  QTRY_VERIFY_WITH_TIMEOUT(window.Log().Table().EventCount() == 2, 20000);
  QVERIFY(fs::exists(folder.Path() / "obs" /
                     (std::string(window.Log().Table().Cell(2, kNameColumn)) + ".wav")));
  Control<QToolButton>(window, "Стоп")->click();
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  player->waitForFinished();
}

}  // namespace

class WindowRecordingTest : public QObject {
  Q_OBJECT
 private slots:
  void burstsBecomeRowsAndTheFirstIsShown();
  void stopDuringAnEventKeepsNothingOfIt();
  void aPauseOfTheWindowLosesNoAudio();
  void recordOnTheCommandLineStartsAfterTheTableIsShown();
  void recordOnTheCommandLineWaitsForNoBoxOverAProblemOfTheStart_data();
  void recordOnTheCommandLineWaitsForNoBoxOverAProblemOfTheStart();
  void savesOfALargeTableOnASlowDiskLoseNoAudio();
  void theToneDetectorChosenOnThePanelFindsTheEchoes();
};

void WindowRecordingTest::burstsBecomeRowsAndTheFirstIsShown() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = ShownWindow(folder, boxes);
  const QWidget& p = *window;
  Control<QToolButton>(p, "Запись")->click();
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  QVERIFY(!MenuItem(*window, "Параметры звука")->isEnabled());
  QVERIFY(!MenuItem(*window, "Начать новую таблицу")->isEnabled());
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Ожидание"));
  WaitUntilListening(*window);
  const auto player = Play(WriteBursts(folder.Path(), {{1.0, 0.5}, {4.0, 0.5}}, 7.0));
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  QTRY_VERIFY_WITH_TIMEOUT(window->Log().Table().EventCount() >= 1, 20000);
  QCOMPARE(grid->model()->rowCount(), 1);
  const QString first = grid->model()->index(0, 1).data().toString();
  QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("1"));
  QCOMPARE(grid->model()->index(0, 3).data().toString(), QString("+"));
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), "Файл: " + first + ".wav");
  QTRY_VERIFY_WITH_TIMEOUT(window->Log().Table().EventCount() == 2, 20000);
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString(" Всего событий: 2"));
  QCOMPARE(grid->currentIndex().row(), 1);
  Control<QToolButton>(p, "Стоп")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  QVERIFY(!Control<QToolButton>(p, "Стоп")->isChecked() &&
          !Control<QToolButton>(p, "Запись")->isChecked());
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Стоп"));
  QVERIFY(MenuItem(*window, "Параметры звука")->isEnabled());
  QVERIFY(MenuItem(*window, "Удалить событие")->isEnabled());
  QCOMPARE(WavFiles(folder.Path() / "noname").size(), size_t(2));
  QVERIFY(fs::exists(folder.Path() / "noname" / (first.toStdString() + ".wav")));
  QCOMPARE(window->LostAudioBytes(), uint64_t(0));
  player->waitForFinished();
}

void WindowRecordingTest::stopDuringAnEventKeepsNothingOfIt() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = ShownWindow(folder, boxes);
  const QWidget& p = *window;
  Control<QToolButton>(p, "Запись")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  WaitUntilListening(*window);
  const auto player = Play(WriteBursts(folder.Path(), {{0.5, 8.0}}, 9.0));
  // The mode label turns to recording while the event is open.
  QTRY_COMPARE_WITH_TIMEOUT(Control<QLabel>(*window, "Label_mode")->text(),
                            QString(" Режим: Запись"), 20000);
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->palette().color(QPalette::WindowText),
           QColor(255, 0, 255));
  // Released record button: the stop branch.
  Control<QToolButton>(p, "Запись")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Стоп"));
  QTest::qWait(300);
  QCOMPARE(window->Log().Table().EventCount(), 0);
  QCOMPARE(WavFiles(folder.Path() / "noname").size(), size_t(0));
  player->kill();
  player->waitForFinished();
}

void WindowRecordingTest::aPauseOfTheWindowLosesNoAudio() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = ShownWindow(folder, boxes);
  Control<QToolButton>(*window, "Запись")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  WaitUntilListening(*window);
  const auto player = Play(WriteBursts(folder.Path(), {{1.0, 0.7}}, 5.0));
  // The real pause of the blinks, held on the main thread while the burst arrives.
  window->Pause(1000);
  window->Pause(1000);
  window->Pause(1000);
  QTRY_VERIFY_WITH_TIMEOUT(window->Log().Table().EventCount() == 1, 20000);
  Control<QToolButton>(*window, "Стоп")->click();
  QCOMPARE(window->LostAudioBytes(), uint64_t(0));
  player->waitForFinished();
}

void WindowRecordingTest::recordOnTheCommandLineStartsAfterTheTableIsShown() {
  WorkingFolder folder;
  WriteSettings(folder);
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {"5_3_2004_7-12_0"});
  ScriptedDialogs boxes;
  int pauses = 0;
  FormOptions options;
  options.arguments = {"obs.evt", "/record"};
  options.dialogs = &boxes;
  options.pause = [&pauses](int ms) {
    QCOMPARE(ms, 200);
    ++pauses;
  };
  TForm1 window(std::move(options));
  QCOMPARE(pauses, 6);
  QCOMPARE(window.CurrentActivity(), Activity::kRecording);
  QVERIFY(Control<QToolButton>(window, "Запись")->isChecked());
  QCOMPARE(window.Log().Table().EventCount(), 1);
  QCOMPARE(Control<QLabel>(window, "Label_message")->text(), QString("obs"));
  RecordABurstIntoObsAndStop(window, folder);
}

void WindowRecordingTest::recordOnTheCommandLineWaitsForNoBoxOverAProblemOfTheStart_data() {
  QTest::addColumn<QString>("problem");
  QTest::addColumn<QString>("told");
  QTest::newRow("history is a folder") << "history"
                                       << "Skyecholog.hst";
  QTest::newRow("unsupported rate") << "frequency"
                                    << "Frequency 8000";
  QTest::newRow("audio folder missing") << "folder"
                                        << "Не найдена папка аудио-файлов obs";
}

// An unattended start has nobody to click a box: each problem is told on the status row and the
// recording begins all the same.
void WindowRecordingTest::recordOnTheCommandLineWaitsForNoBoxOverAProblemOfTheStart() {
  QFETCH(QString, problem);
  QFETCH(QString, told);
  WorkingFolder folder;
  std::string settings = "[Record_Options]\nAutoLevel=Off\nTimeStop=1\n";
  if (problem == "frequency") settings += "Frequency=8000\n";
  folder.Write("Skyecholog.ini", settings);
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {"5_3_2004_7-12_0"});
  if (problem == "history") fs::create_directory(folder.Path() / "Skyecholog.hst");
  if (problem == "folder") fs::remove_all(folder.Path() / "obs");
  ScriptedDialogs boxes;
  FormOptions options;
  options.arguments = {"obs.evt", "/record"};
  options.dialogs = &boxes;
  options.pause = [](int) {};
  TForm1 window(std::move(options));
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(window.CurrentActivity(), Activity::kRecording);
  const QString status = Control<QLabel>(window, "Label_message")->text();
  QVERIFY2(status.startsWith("obs - ") && status.contains(told), qPrintable(status));
  RecordABurstIntoObsAndStop(window, folder);
}

namespace {

class RefusedPower final : public SystemPower {
 public:
  bool PowerOff(std::string* error) override {
    ++requests;
    if (error) *error = "refused by the test";
    return false;
  }
  int requests = 0;
};

// The bytes the preloaded slow disk has held back so far.
unsigned long long SlowedBytes() {
  const auto* bytes =
      static_cast<std::atomic<unsigned long long>*>(dlsym(RTLD_DEFAULT, "sky_slow_write_bytes"));
  return bytes ? bytes->load() : 0;
}

// Rows of no file of their own, as many as a long observation gives.
void WriteLargeTable(const fs::path& path, int rows) {
  EventRows table;
  table.Reserve(static_cast<size_t>(rows));
  for (int i = 1; i <= rows; ++i) {
    const std::string number = std::to_string(i);
    const std::string name = "4_3_2004_" + std::to_string(i % 24) + "-0_" + number;
    table.Append(std::array<std::string_view, 4>{number, name, " 0.50", ""});
  }
  std::string error;
  if (!WriteTableCopy(table, path, &error)) qFatal("%s", error.c_str());
}

int RowsInFile(const fs::path& path) {
  std::string bytes;
  EventRows rows;
  if (!ReadWholeFile(path, bytes) || ParseTableImage(bytes, rows) != TableImageStatus::kOk)
    return -1;
  return static_cast<int>(rows.size());
}

}  // namespace

void WindowRecordingTest::savesOfALargeTableOnASlowDiskLoseNoAudio() {
  QVERIFY2(std::getenv("SKY_SLOW_WRITE_PRELOADED"), "the slow disk is not preloaded");
  WorkingFolder folder;
  folder.Write("Skyecholog.ini",
               "[Record_Options]\nAutoLevel=Off\nTimeStop=1\n"
               "[Other_Options]\nAutoSave=On\nAutoSavePeriod=5\n");
  constexpr int kRows = 200000;  // 7.7 MB: about 4 s to write on this disk
  WriteLargeTable(folder.Path() / "big.evt", kRows);
  fs::create_directory(folder.Path() / "big");
  ScriptedDialogs boxes;
  FixedClock clock;
  clock.now = At(2004, 3, 5, 7, 9, 30);
  RefusedPower power;
  FormOptions options;
  options.arguments = {"big.evt"};
  options.dialogs = &boxes;
  options.clock = &clock;
  options.power = &power;
  options.openMixer = [] { return false; };
  // The real pauses (the blinks, the auto-save's, the shutdown's), not a test's.
  TForm1 window(std::move(options));
  window.show();
  QCOMPARE(window.Log().Table().EventCount(), kRows);
  const QWidget& p = window;
  Control<QToolButton>(p, "Запись")->click();
  QCOMPARE(window.CurrentActivity(), Activity::kRecording);
  WaitUntilListening(window);
  // An echo every 2 s for 16 s: events close while each save is written.
  std::vector<std::pair<double, double>> bursts;
  for (double at = 1.0; at < 16.0; at += 2.0) bursts.push_back({at, 0.3});
  const auto player = Play(WriteBursts(folder.Path(), bursts, 17.0));
  QTRY_VERIFY_WITH_TIMEOUT(window.Log().Table().EventCount() == kRows + 1, 20000);

  setenv("SKY_SLOW_WRITE_KIB_PER_S", "2048", 1);
  setenv("SKY_SLOW_WRITE_NAME", "big.evt", 1);
  // The auto-save, due at 07:14.
  clock.now.minute = 14;
  const int before = window.Log().Table().EventCount();
  const unsigned long long slowedBefore = SlowedBytes();
  window.Table().TimerTick();
  QVERIFY(SlowedBytes() - slowedBefore > 6000000);
  const int afterAutoSave = window.Log().Table().EventCount();
  QVERIFY2(afterAutoSave > before, "no event was recorded while the table was written");
  QCOMPARE(RowsInFile(folder.Path() / "big.evt"), before);
  // Rows came while the copy was written: the table is not saved.
  QVERIFY(!window.Log().Table().TableSaved());

  // The scheduled shutdown at 07 on 5 March: its blinks, the save, the stop.
  QTRY_VERIFY_WITH_TIMEOUT(window.Log().Table().EventCount() > afterAutoSave, 20000);
  Control<QCheckBox>(p, "Выключить компьютер")->setChecked(true);
  Control<QComboBox>(p, "DayComboBox")->setCurrentIndex(4);
  Control<QComboBox>(p, "MonthComboBox")->setCurrentIndex(2);
  Control<QComboBox>(p, "HourComboBox")->setCurrentIndex(7);
  const int beforeShutdown = window.Log().Table().EventCount();
  window.Table().TimerTick();
  unsetenv("SKY_SLOW_WRITE_NAME");
  QCOMPARE(power.requests, 1);
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  QVERIFY(RowsInFile(folder.Path() / "big.evt") >= beforeShutdown);
  QCOMPARE(window.LostAudioBytes(), uint64_t(0));
  player->kill();
  player->waitForFinished();
}

void WindowRecordingTest::theToneDetectorChosenOnThePanelFindsTheEchoes() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = ShownWindow(folder, boxes);
  const QWidget& p = *window;
  QVERIFY(!Control<QDoubleSpinBox>(p, "Тон несущей, Гц")->isEnabled());
  QVERIFY(!Control<UpDown>(p, "Уровень вкл. записи")
               ->accessibleDescription()
               .contains("не используется"));
  Control<UpDown>(p, "Уровень вкл. записи")->setValue(127);
  Control<QComboBox>(p, "Детектор")->setCurrentIndex(1);
  QVERIFY(Control<QDoubleSpinBox>(p, "Тон несущей, Гц")->isEnabled() &&
          Control<QDoubleSpinBox>(p, "Доплер ±, Гц")->isEnabled());
  QVERIFY(Control<UpDown>(p, "Уровень вкл. записи")
              ->accessibleDescription()
              .contains("не используется"));
  Control<QDoubleSpinBox>(p, "Тон несущей, Гц")->setValue(1200);
  Control<QToolButton>(p, "Запись")->click();
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  WaitUntilListening(*window);
  const auto player = Play(WriteToneEchoes(folder.Path(), 8.0));
  QTRY_VERIFY_WITH_TIMEOUT(window->Log().Table().EventCount() == 2, 30000);
  QVERIFY(player->waitForFinished(30000));
  QTest::qWait(1500);
  Control<QToolButton>(p, "Стоп")->click();
  QCOMPARE(window->Log().Table().EventCount(), 2);
  QCOMPARE(WavFiles(folder.Path() / "noname").size(), size_t(2));
}

}  // namespace sky::test

// The slow disk is a preloaded library: the test starts itself again with it.
int main(int argc, char** argv) {
  if (!std::getenv("SKY_SLOW_WRITE_PRELOADED")) {
    std::string preload = SKYECHOLOG_SLOW_WRITE_PRELOAD;
    if (const char* other = std::getenv("LD_PRELOAD")) preload += std::string(":") + other;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("SKY_SLOW_WRITE_PRELOADED", "1", 1);
    // The sanitizers' runtime then is not the first library; it works all the same.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    return 1;
  }
  QApplication app(argc, argv);
  sky::test::WindowRecordingTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "window_recording_test.moc"
