// The table commands, the report, the chart, playback, auto-save and the scheduled shutdown as
// the window runs them, with boxes, the player, the play timer, the clock and the power answered
// by the test.
#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "common/safe_file.h"
#include "eventlog/system_power.h"
#include "recording/producer_wave_input.h"
#include "support/fixed_time.h"
#include "support/process.h"
#include "ui/actions.h"
#include "ui/chart_controller.h"
#include "ui/chart_panel.h"
#include "ui/event_table_panel.h"
#include "ui/playback_controller.h"
#include "ui/recording_controller.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "ui/table_controller.h"
#include "ui/up_down.h"
#include "viewer/sequential_playback.h"
#include "viewer/wave_view.h"
#include "window_fixture.h"

namespace sky::test {

namespace fs = std::filesystem;

namespace {

class NotedPlayer final : public EventPlayer {
 public:
  void PlayOnce(const fs::path& file) override { played << "once " + Stem(file); }
  void PlayToEnd(const fs::path& file, std::function<void()> done) override {
    played << "to end " + Stem(file);
    finished = std::move(done);
  }
  void StopSound() override {
    played << "cut";
    finished = nullptr;
  }
  static QString Stem(const fs::path& file) { return QString::fromStdString(file.stem()); }
  QStringList played;
  std::function<void()> finished;
};

class NotedTimer final : public PlayTimer {
 public:
  void SetInterval(int ms) override { interval = ms; }
  void Enable() override { enabled = true; }
  void Disable() override { enabled = false; }
  int interval = 0;
  bool enabled = false;
};

class NotedPower final : public SystemPower {
 public:
  bool PowerOff(std::string* error) override {
    ++requests;
    if (error) *error = "refused by the test";
    return false;
  }
  int requests = 0;
};

// Silence, as long as it is read.
class Silence final : public SampleSource {
 public:
  size_t Read(uint8_t* out, size_t count) override {
    std::fill(out, out + count, uint8_t{128});
    return count;
  }
};

const std::vector<std::string> kNames = {"5_3_2004_7-5_0", "5_3_2004_7-40_0", "5_3_2004_9-10_0"};

QString Read(const fs::path& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return QString::fromStdString(bytes);
}

}  // namespace

class WindowControllersTest : public QObject {
  Q_OBJECT
 private slots:
  void firstSaveWithF2MovesTheAudioFolderBesideTheFile();
  void refusedTablesShowTheirMessages();
  void closingAsksAboutAChangedTable_data();
  void closingAsksAboutAChangedTable();
  void reportWritesWhatTheHeadlessCommandWrites();
  void chartFollowsTheTableAndGrowsByOneEvent();
  void rebuiltChartShowsItsNewestPage();
  void aRowTheChartCannotReadIsShownAsAnErrorAndTheRunsBeforeItStay();
  void playbackRunsTheTimelineAndLocksTheTable();
  void autoSaveAndShutdownTickOnTheWindow();
  void autoSaveNeverReplacesANonameEvtAnotherProgramWrote();
  void theWholeWindowIsDrawnBeforeTheSavesPause();
  void theWheelScrollsAndZoomsAndTheArrowKeysTurnPages();

 private:
  std::unique_ptr<TForm1> Window(ScriptedDialogs& boxes, QStringList arguments = {}) {
    FormOptions options;
    options.arguments = std::move(arguments);
    options.dialogs = &boxes;
    options.pause = [](int) {};
    options.openMixer = [] { return false; };
    options.player = &player_;
    options.playTimer = &timer_;
    options.power = &power_;
    options.clock = &clock_;
    options.makeInput = [this] {
      return std::make_unique<ProducerWaveInput>(silence_, InputPacing::kRealTime);
    };
    return std::make_unique<TForm1>(std::move(options));
  }

  NotedPlayer player_;
  NotedTimer timer_;
  NotedPower power_;
  FixedClock clock_;
  Silence silence_;
};

void WindowControllersTest::firstSaveWithF2MovesTheAudioFolderBesideTheFile() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = Window(boxes);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  grid->setFocus();
  QVERIFY(QTest::qWaitFor([&] { return grid->hasFocus(); }));
  for (const auto& name : kNames) {
    folder.Write("noname/" + name + ".wav", ToneWav(11025, 100));
    window->Log().Table().AppendEventRow(name, " 1.00", " +");
  }
  window->Log().Table().EnableTableCommands();  // as the stop of the recording does
  fs::create_directory(folder.Path() / "obs");
  boxes.fileNames = {QString::fromStdString((folder.Path() / "obs" / "night.evt").string())};

  QTest::keyClick(grid, Qt::Key_F2);

  QCOMPARE(boxes.fileDialogs, QStringList{"Сохранить таблицу "});
  QVERIFY(window->Log().Table().TableSaved());
  QVERIFY(fs::exists(folder.Path() / "obs" / "night.evt"));
  QVERIFY(fs::exists(folder.Path() / "obs" / "night" / (kNames[0] + ".wav")));
  QVERIFY(!fs::exists(folder.Path() / "noname"));
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("night"));
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Стоп"));
  // The named table is saved again without a dialog.
  window->Log().Table().AppendEventRow("5_3_2004_10-1_0", " 1.00", "");
  QTest::keyClick(grid, Qt::Key_F2);
  QCOMPARE(boxes.fileDialogs.size(), 1);
  QVERIFY(window->Log().Table().TableSaved());
}

void WindowControllersTest::refusedTablesShowTheirMessages() {
  WorkingFolder folder;
  folder.Write("zero.evt", std::string(4, '\0'));
  folder.Write("cut.evt", std::string("\x02\0\0\0\x05", 5));
  WriteTableWithEvents(folder.Path() / "good.evt", kNames, {});
  fs::remove_all(folder.Path() / "good");
  WriteTableWithEvents(folder.Path() / "shown.evt", {"6_3_2004_1-5_0"}, {"6_3_2004_1-5_0"});
  ScriptedDialogs boxes;
  auto window = Window(boxes);
  const MenuItems a(*window);
  boxes.fileNames = {"shown.evt"};
  a("Загрузить таблицу из файла")->trigger();
  QVERIFY(window->Wave().WaveLoaded());
  QCOMPARE(window->Chart().Model().Series1().Count(), size_t{3});
  // A table whose files are missing shows no picture of the table before.
  boxes.fileNames = {"good.evt"};
  a("Загрузить таблицу из файла")->trigger();
  QCOMPARE(boxes.Texts().last(),
           QString("Не найдена папка аудио-файлов good  ,будет создана новая!"));
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("good"));
  QCOMPARE(boxes.fileDialogs, (QStringList{"Загрузить таблицу", "Загрузить таблицу"}));
  QVERIFY(!window->Wave().WaveLoaded());
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл:"));
  QCOMPARE(window->Chart().Model().Series1().Count(), size_t{4});
  // The damaged table below replaces a table with bars and a picture.
  boxes.fileNames = {"shown.evt"};
  a("Загрузить таблицу из файла")->trigger();
  QVERIFY(window->Wave().WaveLoaded());

  boxes.fileNames = {"zero.evt"};
  a("Загрузить таблицу из файла")->trigger();
  QCOMPARE(boxes.asked.back().caption, QString("Ошибка в структуре файла"));
  QCOMPARE(window->Log().Table().EventCount(), 1);

  boxes.fileNames = {"cut.evt"};
  a("Загрузить таблицу из файла")->trigger();
  QCOMPARE(boxes.asked.back().text, QString("Невозможно открыть файл"));
  QCOMPARE(window->Log().Table().EventCount(), 0);
  // Nothing of the table before is left on screen: no bars, no picture.
  QCOMPARE(window->Chart().Model().Series1().Count(), size_t{0});
  QCOMPARE(qobject_cast<QCPBars*>(Control<QCustomPlot>(*window, "Диаграмма")->plottable(0))
               ->data()
               ->size(),
           0);
  QVERIFY(!window->Wave().WaveLoaded());
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл:"));
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("noname"));
  QCOMPARE(boxes.unanswered, 0);
}

void WindowControllersTest::closingAsksAboutAChangedTable_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closes");
  QTest::newRow("cancel") << static_cast<int>(Answer::kCancel) << false;
  QTest::newRow("no") << static_cast<int>(Answer::kNo) << true;
}

void WindowControllersTest::closingAsksAboutAChangedTable() {
  QFETCH(int, answer);
  QFETCH(bool, closes);
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", kNames, {});
  ScriptedDialogs boxes;
  auto window = Window(boxes, {"obs.evt"});
  window->show();
  // Loaded and unchanged: closing asks nothing.
  QVERIFY(window->close());
  QVERIFY(boxes.asked.empty());
  window->show();
  window->Log().Table().AppendEventRow("5_3_2004_10-1_0", " 1.00", "");
  boxes.answers = {static_cast<Answer>(answer)};
  QCOMPARE(window->close(), closes);
  QCOMPARE(boxes.Texts(), QStringList{"Таблица была изменена. Сохранить изменения?"});
  QCOMPARE(boxes.asked.back().buttons, AnswerButtons::kYesNoCancel);
}

void WindowControllersTest::reportWritesWhatTheHeadlessCommandWrites() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", kNames, {});
  fs::create_directory(folder.Path() / "cli");
  std::vector<std::string> withLater = kNames;
  withLater.push_back("5_3_2004_11-1_0");
  WriteTableWithEvents(folder.Path() / "cli" / "obs.evt", withLater, {});
  ScriptedDialogs boxes;
  auto window = Window(boxes, {"obs.evt"});
  // Drawn at start-up from the table named on the command line: (07:30, 2) and the last run
  // three times. A later event leaves it while the automatic update is off.
  QCOMPARE(window->Chart().Model().Series1().Count(), size_t{4});
  window->Log().Table().AppendEventRow(withLater.back(), " 1.00", "");
  QCOMPARE(window->Chart().Model().Series1().Count(), size_t{4});

  MenuItem(*window, "Отчет")->trigger();

  QCOMPARE(boxes.Texts(), QStringList{"Отчет о наблюдениях сохранен в файле obs.rep"});
  QCOMPARE(boxes.asked.back().caption, QString("Внимание!"));
  const ProcessResult cli = RunCli(folder.Path() / "cli", "report obs.evt");
  QCOMPARE(cli.status, 0);
  QCOMPARE(Read(folder.Path() / "obs.rep"), Read(folder.Path() / "cli" / "obs.rep"));
  // The report rebuilds the chart: (07:30, 2), (09:30, 1) and the last run three times.
  QCOMPARE(window->Chart().Model().Series1().Count(), size_t{5});
}

void WindowControllersTest::chartFollowsTheTableAndGrowsByOneEvent() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", kNames, {});
  ScriptedDialogs boxes;
  auto window = Window(boxes);
  boxes.fileNames = {"obs.evt"};
  MenuItem(*window, "Загрузить таблицу из файла")->trigger();
  QCPBars& bars = *qobject_cast<QCPBars*>(Control<QCustomPlot>(*window, "Диаграмма")->plottable(0));
  const HourlyChart& model = window->Chart().Model();
  const auto same = [&] {
    if (static_cast<size_t>(bars.data()->size()) != model.Series1().Count()) return false;
    size_t i = 0;
    for (const auto& bar : *bars.data()) {
      if (bar.value != model.Series1().Y(i++)) return false;
    }
    return true;
  };
  QCOMPARE(model.Series1().Count(), size_t{4});
  QVERIFY(same());

  // Off: an append leaves the chart; switched on it is rebuilt and then grows by each event.
  EventTable& table = window->Log().Table();
  table.AppendEventRow("5_3_2004_9-30_0", " 1.00", "");
  QCOMPARE(model.Series1().Count(), size_t{4});
  MenuItem(*window, "Обновлять диаграмму автоматически")->trigger();
  QVERIFY(model.AutoUpdate());
  QCOMPARE(model.Series1().Points().back().y, 2.0);
  table.AppendEventRow("5_3_2004_9-50_0", " 1.00", "");
  QCOMPARE(model.Series1().Points().back().y, 3.0);
  table.AppendEventRow("5_3_2004_11-1_0", " 1.00", "");
  QCOMPARE(model.Series1().Count(), size_t{5});
  QVERIFY(same());

  // Zoom: three presses to the right, one back.
  UpDown& zoom = *Control<UpDown>(*window, "Масштабирование");
  for (int press = 0; press < 3; ++press) zoom.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  zoom.triggerAction(QAbstractSlider::SliderSingleStepSub);
  QCOMPARE(model.PointsPerPage(), 12);
  const bool marks = model.MarksVisible();
  MenuItem(*window, "Отображать маркеры")->trigger();
  QCOMPARE(model.MarksVisible(), !marks);
  QCOMPARE(MenuItem(*window, "Отображать маркеры")->isChecked(), !marks);
  QCOMPARE(Control<QCustomPlot>(*window, "Диаграмма")->itemCount() > 0, !marks);

  // A new table empties the chart.
  boxes.answers = {Answer::kYes, Answer::kNo};
  MenuItem(*window, "Начать новую таблицу")->trigger();
  QCOMPARE(bars.data()->size(), 0);
}

// A table may hold a row whose name is no event time (written by hand, say): the chart's rebuild
// says so in an error box and keeps the runs of rows before it.
void WindowControllersTest::aRowTheChartCannotReadIsShownAsAnErrorAndTheRunsBeforeItStay() {
  WorkingFolder folder;
  WriteTableWithEvents(
      folder.Path() / "obs.evt",
      {"5_3_2004_7-5_0", "5_3_2004_7-40_0", "5_3_2004_9-10_0", "5_3_2004_x-5_0", "5_3_2004_11-5_0"},
      {});
  ScriptedDialogs boxes;
  auto window = Window(boxes, {"obs.evt"});
  QCOMPARE(window->Log().Table().EventCount(), 5);
  QCOMPARE(boxes.Texts(), QStringList{"'x' is not a valid integer value"});
  QCOMPARE(boxes.asked.back().caption, QString("Skyecholog"));
  QCOMPARE(boxes.asked.back().icon, MessageIcon::kError);
  const HourlySeries& series = window->Chart().Model().Series1();
  QCOMPARE(series.Count(), size_t{1});
  QCOMPARE(series.Points().front().y, 2.0);  // the run of hour 7; nothing after the row
  QCOMPARE(series.Points().front().x, HourMiddle("5_3_2004_7-5_0"));
}

void WindowControllersTest::rebuiltChartShowsItsNewestPage() {
  // Thirty hours of events: three pages of ten points and more.
  std::vector<std::string> names;
  for (int hour = 0; hour < 30; ++hour) {
    names.push_back(std::to_string(5 + hour / 24) + "_3_2004_" + std::to_string(hour % 24) +
                    "-10_0");
  }
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", names, {});
  ScriptedDialogs boxes;
  auto window = Window(boxes);
  const auto* plot = window->findChild<QCustomPlot*>("Chart1");
  QVERIFY(plot);
  const HourlyChart& model = window->Chart().Model();
  const auto seconds = [](double dateTime) { return (dateTime - 25569.0) * 86400.0; };
  const auto newestPageInView = [&] {
    const QCPRange range = plot->xAxis->range();
    const auto& points = model.Series1().Points();
    return range.contains(seconds(points.back().x)) && !range.contains(seconds(points.front().x));
  };
  boxes.fileNames = {"obs.evt"};
  MenuItem(*window, "Загрузить таблицу из файла")->trigger();
  QCOMPARE(model.Series1().Count(), size_t{32});
  QVERIFY(newestPageInView());

  // Scrolled back to the first page, a delete's rebuild brings the newest page back.
  plot->xAxis->setRange(seconds(model.Series1().Points().front().x) - 1000,
                        seconds(model.Series1().Points()[9].x));
  QVERIFY(!newestPageInView());
  boxes.answers = {Answer::kYes};
  MenuItem(*window, "Удалить событие")->trigger();
  QCOMPARE(model.Series1().Count(), size_t{31});
  QVERIFY(newestPageInView());
}

// The hours in view, as the indexes of the first and last points the axis shows.
std::pair<int, int> PointsInView(const QCustomPlot& plot, const HourlyChart& model) {
  const QCPRange range = plot.xAxis->range();
  const auto& points = model.Series1().Points();
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    if (!range.contains((points[i].x - 25569.0) * 86400.0)) continue;
    if (first < 0) first = i;
    last = i;
  }
  return {first, last};
}

void WindowControllersTest::theWheelScrollsAndZoomsAndTheArrowKeysTurnPages() {
  std::vector<std::string> names;
  for (int hour = 0; hour < 30; ++hour) {
    names.push_back(std::to_string(5 + hour / 24) + "_3_2004_" + std::to_string(hour % 24) +
                    "-10_0");
  }
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", names, {});
  ScriptedDialogs boxes;
  auto window = Window(boxes, {"obs.evt"});
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  auto* plot = window->findChild<QCustomPlot*>("Chart1");
  QVERIFY(plot);
  const HourlyChart& model = window->Chart().Model();
  // 32 points: the last run three times. The newest page: points 22 to 31.
  QCOMPARE(model.Series1().Count(), size_t{32});
  QCOMPARE(PointsInView(*plot, model), std::make_pair(22, 31));
  const QPoint middle = plot->rect().center();
  const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &event);
  };
  // The wheel turned up a notch: a point back (the newest hour, three points, stays in view);
  // down again: forward.
  wheel(120, Qt::NoModifier);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(21, 31));
  wheel(-120, Qt::NoModifier);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(22, 31));
  // With Ctrl turned down: two more points a page, older hours come in beside the newest.
  wheel(-120, Qt::ControlModifier);
  wheel(-120, Qt::ControlModifier);
  QCOMPARE(model.PointsPerPage(), 12);
  QCOMPARE(window->findChild<UpDown*>("UpDown7")->value(), 2);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(20, 31));
  // The arrow keys turn whole pages, within the first and the newest.
  plot->setFocus();
  QTest::keyClick(plot, Qt::Key_Left);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(8, 19));
  QTest::keyClick(plot, Qt::Key_Left);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(0, 11));
  QTest::keyClick(plot, Qt::Key_Right);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(12, 23));
  QTest::keyClick(plot, Qt::Key_End);
  QCOMPARE(PointsInView(*plot, model), std::make_pair(20, 31));
  // The zoom control lies above the axis rectangle, clear of the value labels at its top.
  const QRect zoom = window->findChild<UpDown*>("UpDown7")->geometry();
  QVERIFY2(
      zoom.bottom() + 5 < plot->axisRect()->rect().top(),
      qPrintable(
          QString("zoom %1, axes from %2").arg(zoom.bottom()).arg(plot->axisRect()->rect().top())));
}

void WindowControllersTest::playbackRunsTheTimelineAndLocksTheTable() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", kNames, {kNames[0], kNames[2]});
  ScriptedDialogs boxes;
  auto window = Window(boxes, {"obs.evt"});
  window->resize(612, 667);
  window->show();
  QToolButton& play = *Control<QToolButton>(*window, "Воспроизведение подряд");
  QTableView& grid = *Control<QTableView>(*window, "Таблица событий");

  play.click();
  QCOMPARE(window->CurrentActivity(), Activity::kPlayback);
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Воспроизведение"));
  QVERIFY(!grid.isEnabled());
  QVERIFY(!MenuItem(*window, "Сохранить таблицу событий")->isEnabled());
  QCOMPARE(timer_.interval, SequentialPlayback::kFirstDelayMs);
  window->Playback().PlaySingle();  // the table ignores input meanwhile
  QVERIFY(player_.played.isEmpty());

  window->Playback().TimerTick();
  QCOMPARE(player_.played, QStringList{"to end " + QString::fromStdString(kNames[0])});
  QVERIFY(!timer_.enabled);
  std::exchange(player_.finished, nullptr)();
  QCOMPARE(window->Log().Table().CurrentRow(), 2);  // shown during the pause
  QVERIFY(timer_.enabled);
  QCOMPARE(timer_.interval, SequentialPlayback::kPauseMs);
  window->Playback().TimerTick();  // row 2 has no file: nothing plays, its pause still counts
  QCOMPARE(player_.played.size(), 1);
  window->Playback().TimerTick();
  std::exchange(player_.finished, nullptr)();

  QVERIFY(!play.isChecked());
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Стоп"));
  QVERIFY(grid.isEnabled());
  QVERIFY(MenuItem(*window, "Сохранить таблицу событий")->isEnabled());
  QCOMPARE(timer_.interval, SequentialPlayback::kFirstDelayMs);

  // The record button while playing: playback stops before recording starts.
  play.click();
  window->Playback().TimerTick();
  Control<QToolButton>(*window, "Запись")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  QCOMPARE(player_.played.last(), QString("cut"));
  // A double click plays its row while recording goes on.
  window->Playback().PlaySingle();
  QCOMPARE(player_.played.last(), "once " + QString::fromStdString(kNames[2]));
  // The play button while recording stops the recorder first.
  play.click();
  QCOMPARE(window->CurrentActivity(), Activity::kPlayback);
  Control<QToolButton>(*window, "Стоп")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
}

void WindowControllersTest::autoSaveAndShutdownTickOnTheWindow() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  clock_.now = At(2004, 3, 5, 7, 9, 30);
  auto window = Window(boxes);
  window->resize(612, 667);
  const QWidget& panel = *window;
  Control<QCheckBox>(panel, "Автосохранение через")->setChecked(true);
  QCOMPARE(window->Recording().AutoSaveMinute(), 39);  // period 30 from minute 9

  window->Table().TimerTick();  // not recording: nothing
  Control<QToolButton>(panel, "Запись")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  window->Log().Table().AppendEventRow("5_3_2004_7-12_0", " 1.00", "");
  clock_.now.minute = 39;
  window->Table().TimerTick();
  QVERIFY(fs::exists(folder.Path() / "noname.evt"));
  QVERIFY(window->Log().Table().TableSaved());
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(),
           QString("noname - последнее автосохранение в 7:39"));
  QCOMPARE(window->Recording().AutoSaveMinute(), 9);

  // The shutdown at today's hour: the table saved, recording stopped, the line, the request.
  window->Log().Table().AppendEventRow("5_3_2004_7-40_0", " 1.00", "");
  Control<QCheckBox>(panel, "Выключить компьютер")->setChecked(true);
  Control<QComboBox>(panel, "DayComboBox")->setCurrentIndex(4);
  Control<QComboBox>(panel, "MonthComboBox")->setCurrentIndex(2);
  Control<QComboBox>(panel, "HourComboBox")->setCurrentIndex(7);
  window->Table().TimerTick();
  QCOMPARE(power_.requests, 1);
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  QVERIFY(window->Log().Table().TableSaved());
  QVERIFY(Read(folder.Path() / "Skyecholog.hst").contains("\xc2\xfb\xea\xeb"));  // "Выкл"
  QCOMPARE(boxes.Texts().last(), QString("refused by the test"));
}

// A noname.evt in the start folder that `skyecholog-cli record` (or a window that crashed) left
// is not the window's own: its auto-save of the unnamed table leaves it as it is and says the
// save failed; the same after another program replaced the file the window had written.
void WindowControllersTest::autoSaveNeverReplacesANonameEvtAnotherProgramWrote() {
  auto ReadBytes = [](const fs::path& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
  };
  WorkingFolder folder;
  const std::vector<std::string> theirs = {"1_3_2004_0-0_0", "1_3_2004_0-1_0", "1_3_2004_0-2_0"};
  WriteTableWithEvents(folder.Path() / "noname.evt", theirs, {});
  const std::string before = ReadBytes(folder.Path() / "noname.evt");
  ScriptedDialogs boxes;
  clock_.now = At(2004, 3, 5, 7, 9, 30);
  auto window = Window(boxes);
  const QWidget& panel = *window;
  Control<QCheckBox>(panel, "Автосохранение через")->setChecked(true);
  Control<QToolButton>(panel, "Запись")->click();
  QCOMPARE(window->CurrentActivity(), Activity::kRecording);
  window->Log().Table().AppendEventRow("5_3_2004_7-12_0", " 1.00", "");
  clock_.now.minute = 39;
  window->Table().TimerTick();
  QCOMPARE(ReadBytes(folder.Path() / "noname.evt"), before);
  QVERIFY(!window->Log().Table().TableSaved());
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(),
           QString("noname - Ошибка автосохранения"));

  // Without that file the window writes its own, and goes on writing it.
  fs::remove(folder.Path() / "noname.evt");
  clock_.now.minute = 9;
  window->Table().TimerTick();
  QVERIFY(window->Log().Table().TableSaved());
  window->Log().Table().AppendEventRow("5_3_2004_7-40_0", " 1.00", "");
  clock_.now.minute = 39;
  window->Table().TimerTick();
  QVERIFY(window->Log().Table().TableSaved());
  // Another program replaces it: the next auto-save leaves the new file alone.
  WriteTableWithEvents(folder.Path() / "noname.evt", theirs, {});
  const std::string replaced = ReadBytes(folder.Path() / "noname.evt");
  window->Log().Table().AppendEventRow("5_3_2004_8-10_0", " 1.00", "");
  clock_.now.minute = 9;
  window->Table().TimerTick();
  QCOMPARE(ReadBytes(folder.Path() / "noname.evt"), replaced);
  QVERIFY(!window->Log().Table().TableSaved());
  Control<QToolButton>(*window, "Стоп")->click();
}

namespace {

// Counts the paints of a widget that cover all of it.
class WholePaints final : public QObject {
 public:
  explicit WholePaints(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Paint &&
        static_cast<QPaintEvent*>(event)->region().contains(widget_.rect())) {
      ++count;
    }
    return false;
  }

 private:
  QWidget& widget_;
};

}  // namespace

// The pause after a save takes no messages: what the save dialog covered is drawn before it, so
// that " Режим: Сохранение..." is seen for the whole pause.
void WindowControllersTest::theWholeWindowIsDrawnBeforeTheSavesPause() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  FormOptions options;
  options.dialogs = &boxes;
  options.openMixer = [] { return false; };
  options.player = &player_;
  options.playTimer = &timer_;
  options.power = &power_;
  options.clock = &clock_;
  std::unique_ptr<WholePaints> paints;
  QStringList drawnBeforePause;
  TForm1* shown = nullptr;
  options.pause = [&](int) {
    if (!paints) return;
    drawnBeforePause << QString::number(paints->count) + " " +
                            Control<QLabel>(*shown, "Label_mode")->text();
  };
  TForm1 window(std::move(options));
  shown = &window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.Log().Table().AppendEventRow("5_3_2004_7-5_0", " 1.00", "");
  QTest::qWait(50);
  paints = std::make_unique<WholePaints>(window);
  boxes.fileNames = {QString::fromStdString((folder.Path() / "obs.evt").string())};
  window.Table().Save();
  QCOMPARE(drawnBeforePause, QStringList{"1  Режим: Сохранение..."});
  QVERIFY(fs::exists(folder.Path() / "obs.evt"));
}

}  // namespace sky::test

QTEST_MAIN(sky::test::WindowControllersTest)
#include "window_controllers_test.moc"
