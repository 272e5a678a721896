// Recording in the window from the test sound server: bursts played into its sink come back as
// rows, files and the view of the first event; a stop during an event keeps nothing of it; the
// label blinks hold the window but lose no audio.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/event_table_panel.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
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
};

void WindowRecordingTest::burstsBecomeRowsAndTheFirstIsShown() {
  WorkingFolder folder;
  WriteSettings(folder);
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  RecordingPanel& p = window->ControlPanel();
  p.recordSpeedButton->click();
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
  p.stopSpeedButton->click();
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  QVERIFY(!p.stopSpeedButton->isChecked() && !p.recordSpeedButton->isChecked());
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
  WriteSettings(folder);
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  RecordingPanel& p = window->ControlPanel();
  p.recordSpeedButton->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  WaitUntilListening(*window);
  const auto player = Play(WriteBursts(folder.Path(), {{0.5, 8.0}}, 9.0));
  // The mode label turns to recording while the event is open.
  QTRY_COMPARE_WITH_TIMEOUT(Control<QLabel>(*window, "Label_mode")->text(),
                            QString(" Режим: Запись"), 20000);
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->palette().color(QPalette::WindowText),
           QColor(255, 0, 255));
  // Released record button: the stop branch.
  p.recordSpeedButton->click();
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
  WriteSettings(folder);
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  window->ControlPanel().recordSpeedButton->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  WaitUntilListening(*window);
  const auto player = Play(WriteBursts(folder.Path(), {{1.0, 0.7}}, 5.0));
  // The real pause of the blinks, held on the main thread while the burst arrives.
  window->Pause(1000);
  window->Pause(1000);
  window->Pause(1000);
  QTRY_VERIFY_WITH_TIMEOUT(window->Log().Table().EventCount() == 1, 20000);
  window->ControlPanel().stopSpeedButton->click();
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
  QVERIFY(window.ControlPanel().recordSpeedButton->isChecked());
  QCOMPARE(window.Log().Table().EventCount(), 1);
  QCOMPARE(Control<QLabel>(window, "Label_message")->text(), QString("obs"));
  WaitUntilListening(window);
  const auto player = Play(WriteBursts(folder.Path(), {{1.0, 0.5}}, 4.5));
  QTRY_VERIFY_WITH_TIMEOUT(window.Log().Table().EventCount() == 2, 20000);
  QVERIFY(fs::exists(folder.Path() / "obs" /
                     (std::string(window.Log().Table().Cell(2, kNameColumn)) + ".wav")));
  window.ControlPanel().stopSpeedButton->click();
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  player->waitForFinished();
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
  WaitUntilListening(window);
  const auto player = Play(WriteBursts(folder.Path(), {{1.0, 0.5}}, 4.5));
  QTRY_VERIFY_WITH_TIMEOUT(window.Log().Table().EventCount() == 2, 20000);
  QVERIFY(fs::exists(folder.Path() / "obs" /
                     (std::string(window.Log().Table().Cell(2, kNameColumn)) + ".wav")));
  window.ControlPanel().stopSpeedButton->click();
  player->waitForFinished();
}

}  // namespace sky::test

QTEST_MAIN(sky::test::WindowRecordingTest)
#include "window_recording_test.moc"
