// The event grid over the table: Qt's model rules through every kind of change, appends, the
// delete command with its question and file deletion, and the table commands' enabling.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <fstream>

#include "common/safe_file.h"
#include "eventlog/echo_log.h"
#include "eventlog/event_log.h"
#include "eventlog/event_table.h"
#include "ui/actions.h"
#include "ui/event_table_model.h"
#include "ui/event_table_panel.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "window_fixture.h"

namespace sky::test {

namespace fs = std::filesystem;

namespace {

// Reads the display text of one column from the top row down. Comparing the list checks the row
// count as well, since a missing or extra row changes its length.
QStringList Column(const QAbstractItemModel& model, int column) {
  QStringList cells;
  for (int r = 0; r < model.rowCount(); ++r) cells << model.index(r, column).data().toString();
  return cells;
}

// Each name serves both as an event's file name in the table and, with ".wav" added, as its audio
// file. All five differ, so a column of names shows exactly which row went.
const char* const kNames[5] = {"5_3_2004_7-12_0", "5_3_2004_7-12_1", "5_3_2004_7-13_0",
                               "5_3_2004_7-14_0", "5_3_2004_7-15_0"};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first supplies the rows for
// the slot it is named after. Every test builds its own table or window, so their order doesn't
// matter.
class WindowTableTest : public QObject {
  Q_OBJECT
 private slots:
  void modelKeepsQtsRulesThroughEveryChange();
  void modelAnnouncesEveryCellItChanges();
  void firstAppendFillsRowOneAndShowsItsFile();
  void theChosenEventsEchoMeasurementsFollowItsFileName();
  void deletingTheOnlyEventLeavesOneEmptyRow_data();
  void deletingTheOnlyEventLeavesOneEmptyRow();
  void deletingAMiddleRowRenumbersTheRowsBelow_data();
  void deletingAMiddleRowRenumbersTheRowsBelow();
  void answeringNoDeletesNothing();
  void deleteShortcutWorksFromTheGrid();
  void aRightClickLeavesTheCurrentRowForTheDelete();
};

void WindowTableTest::modelKeepsQtsRulesThroughEveryChange() {
  EventTable table;
  EventTableModel model(table);
  // The tester listens to the model's signals until the function ends and checks the structure at
  // every change below. A broken rule fails the test without a further call here.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  // An empty table still shows one blank row, so rowCount() is 1 while there are no events.
  QCOMPARE(model.rowCount(), 1);
  QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString(" №"));
  QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString(" Аудио-файл"));
  QCOMPARE(Column(model, 1), QStringList{""});
  // The first append fills the blank row, so five appends give five rows and not six.
  for (const char* name : kNames) table.AppendEventRow(name, " 0.35", "+");
  QCOMPARE(model.rowCount(), 5);
  QCOMPARE(Column(model, 0), (QStringList{"1", "2", "3", "4", "5"}));
  table.SetCurrentRow(5);
  table.DeleteCurrentRow();
  table.SetCurrentRow(1);
  table.DeleteCurrentRow();
  // Row 5 has nothing below it, but deleting row 1 renumbers the other three. Renumbering writes a
  // leading space, which appended numbers don't have.
  QCOMPARE(Column(model, 0), (QStringList{" 1", " 2", " 3"}));
  table.SetAudioMarks([](const EventRowView&) { return std::string(" +"); });
  QCOMPARE(Column(model, 3), (QStringList{" +", " +", " +"}));
  // Loaded rows replace the three present ones and keep their own numbers: 7 and 8 are not turned
  // into 1 and 2.
  table.SetLoadedRows(
      {EventRow{"7", kNames[0], " 1.00", ""}, EventRow{"8", kNames[1], " 2.00", ""}});
  QCOMPARE(Column(model, 0), (QStringList{"7", "8"}));
  while (table.EventCount() > 0) table.DeleteCurrentRow();
  // The loop needs a current row after the load and after each deletion, or it would never reach
  // zero events. The blank row is back once the last event goes.
  QCOMPARE(model.rowCount(), 1);
  QCOMPARE(Column(model, 1), QStringList{""});
  // Gives Clear() an event to remove. The row count is 1 both before and after, so it is the
  // tester that watches how the change is signalled.
  table.AppendEventRow(kNames[2], " 0.50", std::nullopt);
  table.Clear();
  QCOMPARE(model.rowCount(), 1);
}

// The cells that Qt's dataChanged signals named, as "row,column"; a view repaints only those.
class AnnouncedCells {
 public:
  // The connection captures this and has no context object, so it ends with the model and not with
  // the recorder. The model must emit no dataChanged once the recorder is gone.
  explicit AnnouncedCells(const QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& from, const QModelIndex& to) {
                       // Both corners belong to the changed range, hence <=. A signal from (0, 3)
                       // to (3, 3) records four cells.
                       for (int r = from.row(); r <= to.row(); ++r) {
                         for (int c = from.column(); c <= to.column(); ++c) cells_.insert({r, c});
                       }
                     });
  }
  bool Has(int row, int column) const { return cells_.contains({row, column}); }
  void Clear() { cells_.clear(); }

 private:
  // Row and column count from 0, as in the model. Being a set, it keeps a cell once even if
  // several signals name it.
  QSet<QPair<int, int>> cells_;
};

void WindowTableTest::modelAnnouncesEveryCellItChanges() {
  // Qt's model tester checks the structure, not that a changed cell is announced: without the
  // announcement a grid keeps painting the old number or mark.
  WorkingFolder folder;
  // The second list names the events that get an audio file, so model rows 1 and 3 should come up
  // marked.
  WriteTableWithEvents(folder.Path() / "obs.evt", {kNames[0], kNames[1], kNames[2], kNames[3]},
                       {kNames[1], kNames[3]});
  EventLog log(folder.Path());
  EventTableModel model(log.Table());
  AnnouncedCells announced(model);
  // Opening marks the audio files as the rows are read: the reset brings the marks.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QVERIFY(log.OpenTable(folder.Path() / "obs.evt").load.ok());
  QCOMPARE(resets.count(), 1);
  QCOMPARE(Column(model, 3), (QStringList{"", " +", "", " +"}));
  // Marking again, with a file come for the first event, announces the whole column.
  announced.Clear();
  WriteFileReplacing(log.Identity().AudioFolder / (std::string(kNames[0]) + ".wav"), "RIFF");
  log.MarkAudioFiles();
  // The count stays at 1: new marks must arrive through dataChanged. A second reset would make a
  // view lose its current row and selection.
  QCOMPARE(resets.count(), 1);
  QCOMPARE(Column(model, 3), (QStringList{" +", " +", "", " +"}));
  for (int row = 0; row < 4; ++row)
    QVERIFY2(announced.Has(row, 3), qPrintable(QString::number(row)));

  announced.Clear();
  // The table counts rows from 1, so this is model row 1. The old rows 3 and 4 move up and become
  // " 2" and " 3".
  log.Table().SetCurrentRow(2);
  QVERIFY(log.DeleteCurrentEvent(false));
  QCOMPARE(Column(model, 0), (QStringList{"1", " 2", " 3"}));
  // The row above the deleted one keeps its number "1", without the space, so nothing should be
  // announced for it.
  QVERIFY(!announced.Has(0, 0));
  QVERIFY(announced.Has(1, 0));
  QVERIFY(announced.Has(2, 0));
}

void WindowTableTest::theChosenEventsEchoMeasurementsFollowItsFileName() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  for (const char* name : {kNames[0], kNames[1], kNames[2]}) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before any append makes the window read it. A stream creates no folders, so "noname" must
    // already exist here.
    std::ofstream(folder.Path() / "noname" / (std::string(name) + ".wav"), std::ios::binary)
        << ToneWav(11025, 5766);
  }
  // All the well-formed lines share this time, so the time can't tell the events apart; the name
  // has to.
  const UtcTime at{2004, 3, 5, 7, 12, 3, 250, 5};
  std::ofstream echoes(EchoFilePath(folder.Path() / "noname.evt"), std::ios::binary);
  // Between two good lines stand one without a name and one with a time that can't be parsed. The
  // third event's measurements must still be found after both.
  echoes << kEchoFileHeader << "\r\n"
         << FormatEchoLine({kNames[0], at, 0.52, 18.24, -3.4, "underdense", true}) << "\r\n"
         << FormatEchoLine({"", at, 0.01, 25, 0, "lightning", false}) << "\r\n"
         << kNames[1] << ",not a time,1,2,3,overdense,1\r\n"
         << FormatEchoLine({kNames[2], at, 2.5, 21, 12.5, "overdense", true}) << "\r\n";
  // Closing flushes the lines to disk before the first append looks for them.
  echoes.close();
  struct Case {
    const char* name;
    QString shown;  // beside the file's name
    QString said;   // its tooltip
  };
  // Signal and Doppler are shown with one decimal, and a positive Doppler gets a plus sign: 18.24
  // becomes 18.2, 21 becomes 21.0 and 12.5 becomes +12.5.
  const Case cases[] = {
      {kNames[0], "  underdense, 18.2 дБ, -3.4 Гц", "underdense, ОСШ 18.2 дБ, Доплер -3.4 Гц"},
      {kNames[1], "", ""},  // its line is malformed
      {kNames[2], "  overdense, 21.0 дБ, +12.5 Гц", "overdense, ОСШ 21.0 дБ, Доплер +12.5 Гц"},
  };
  for (const Case& c : cases) {
    // An append makes the new event current and shows its file. The second case therefore also
    // proves that the first event's measurements are taken away again.
    window->Log().Table().AppendEventRow(c.name, " 0.52", "+");
    QCOMPARE(Control<QLabel>(*window, "LabelName")->text(),
             QString("Файл: ") + c.name + ".wav" + c.shown);
    QCOMPARE(Control<QLabel>(*window, "LabelName")->toolTip(), c.said);
    QCOMPARE(Control(*window, "Звуковой файл")->accessibleDescription(), c.said);
  }
}

void WindowTableTest::firstAppendFillsRowOneAndShowsItsFile() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // The arguments are the sample rate and the number of samples: 5766 / 11025 is about 0.523 s,
  // which the time label shows as 0.52.
  std::ofstream(folder.Path() / "noname" / (std::string(kNames[0]) + ".wav"), std::ios::binary)
      << ToneWav(11025, 5766);
  std::ofstream(folder.Path() / "noname" / (std::string(kNames[1]) + ".wav"), std::ios::binary)
      << ToneWav(22050, 22050);
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
  window->Log().Table().AppendEventRow(kNames[0], " 0.52", "+");
  // The first event goes into the blank row that is already there, so no insertion may be
  // signalled. The second append below does insert one.
  QCOMPARE(inserted.count(), 0);
  QCOMPARE(grid->model()->rowCount(), 1);
  QCOMPARE(grid->model()->index(0, 1).data().toString(), QString(kNames[0]));
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: ") + kNames[0] + ".wav");
  QCOMPARE(Control<QLabel>(*window, "LabelTime")->text(), QString("Время: 0.52 c."));
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString(" Всего событий: 1"));
  window->Log().Table().AppendEventRow(kNames[1], " 1.00", "+");
  QCOMPARE(inserted.count(), 1);
  QCOMPARE(grid->currentIndex().row(), 1);
  // The second file has a different rate, so this label proves that its own format was read and
  // not left over from the first.
  QCOMPARE(Control<QLabel>(*window, "LabelFormat")->text(),
           QString("Формат звука: PCM, 22050Гц, 8 бит, моно"));
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString(" Всего событий: 2"));
  // A click on the row that is already current shows its file again.
  window->findChild<SignalView*>("Panel1")->WavBoxClear();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 1)).center());
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: ") + kNames[1] + ".wav");
  // Moving the current row with the keyboard shows that row's file.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Up);
  QCOMPARE(window->Log().Table().CurrentRow(), 1);
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: ") + kNames[0] + ".wav");
}

void WindowTableTest::deletingTheOnlyEventLeavesOneEmptyRow_data() {
  // The column name must match the variable in QFETCH, which looks the value up by it.
  QTest::addColumn<bool>("deleteFiles");
  QTest::newRow("keeping its file") << false;
  QTest::newRow("deleting its file") << true;
}

void WindowTableTest::deletingTheOnlyEventLeavesOneEmptyRow() {
  QFETCH(bool, deleteFiles);
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {kNames[0]}, {kNames[0]});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  Control<QCheckBox>(*window, "Удалять аудио файлы")->setChecked(deleteFiles);
  // trigger() runs the command, question included, before it returns, so the answer has to be in
  // place beforehand.
  boxes.answers = {Answer::kYes};
  MenuItem(*window, "Удалить событие")->trigger();
  QCOMPARE(boxes.asked.back().text, QString("Удалить текущее событие ") + kNames[0] + "?");
  QCOMPARE(boxes.asked.back().icon, MessageIcon::kWarning);
  QCOMPARE(boxes.asked.back().buttons, AnswerButtons::kYesNo);
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  QCOMPARE(grid->model()->rowCount(), 1);
  QCOMPARE(Column(*grid->model(), 1), QStringList{""});
  // The label counts events, not grid rows, so it says 0 beside the one blank row.
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString(" Всего событий: 0"));
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл:"));
  const MenuItems a(*window);
  // With no events left, a table can still be started or loaded, but there is nothing to save,
  // delete or report on.
  QVERIFY(a("Начать новую таблицу")->isEnabled() && a("Загрузить таблицу из файла")->isEnabled());
  QVERIFY(!a("Сохранить таблицу событий")->isEnabled() && !a("Удалить событие")->isEnabled() &&
          !a("Отчет")->isEnabled());
  // A table emptied by deletion counts as saved, while one that still has events after a deletion
  // does not.
  QVERIFY(window->Log().Table().TableSaved());
  QCOMPARE(fs::exists(folder.Path() / "obs" / (std::string(kNames[0]) + ".wav")), !deleteFiles);
}

void WindowTableTest::deletingAMiddleRowRenumbersTheRowsBelow_data() {
  QTest::addColumn<bool>("deleteFiles");
  QTest::newRow("keeping its file") << false;
  QTest::newRow("deleting its file") << true;
}

void WindowTableTest::deletingAMiddleRowRenumbersTheRowsBelow() {
  QFETCH(bool, deleteFiles);
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  for (const char* name : kNames) {
    std::ofstream(folder.Path() / "noname" / (std::string(name) + ".wav"), std::ios::binary)
        << ToneWav(11025, 11025);
    window->Log().Table().AppendEventRow(name, " 1.00", "+");
  }
  window->Log().Table().EnableTableCommands();  // as the stop of the recording does
  Control<QCheckBox>(*window, "Удалять аудио файлы")->setChecked(deleteFiles);
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the grid
  // itself.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 0)).center());
  QCOMPARE(window->Log().Table().CurrentRow(), 2);
  boxes.answers = {Answer::kYes};
  MenuItem(*window, "Удалить событие")->trigger();
  QCOMPARE(Column(*grid->model(), 0), (QStringList{"1", " 2", " 3", " 4"}));
  QCOMPARE(Column(*grid->model(), 1), (QStringList{kNames[0], kNames[2], kNames[3], kNames[4]}));
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString(" Всего событий: 4"));
  // The current row keeps its position, which now holds the event from below, kNames[2], and the
  // panel must follow to that file.
  QCOMPARE(grid->currentIndex().row(), 1);
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: ") + kNames[2] + ".wav");
  QVERIFY(!window->Log().Table().TableSaved());
  QCOMPARE(fs::exists(folder.Path() / "noname" / (std::string(kNames[1]) + ".wav")), !deleteFiles);
  // The event that moved into the deleted row's place must keep its file, whichever way the check
  // box is set.
  QVERIFY(fs::exists(folder.Path() / "noname" / (std::string(kNames[2]) + ".wav")));
  // Deleting the last row makes the new last row current and shows its file.
  grid->selectRow(3);
  boxes.answers = {Answer::kYes};
  MenuItem(*window, "Удалить событие")->trigger();
  QCOMPARE(grid->currentIndex().row(), 2);
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: ") + kNames[3] + ".wav");
}

void WindowTableTest::answeringNoDeletesNothing() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {kNames[0], kNames[1]}, {kNames[0]});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  // With file deletion switched on, the answer "no" has to spare the audio file as well as the
  // row.
  Control<QCheckBox>(*window, "Удалять аудио файлы")->setChecked(true);
  boxes.answers = {Answer::kNo};
  MenuItem(*window, "Удалить событие")->trigger();
  // Comparing the whole list also shows that this was the only question asked.
  QCOMPARE(boxes.Texts(), QStringList{"Удалить текущее событие " + QString(kNames[0]) + "?"});
  QCOMPARE(window->Log().Table().EventCount(), 2);
  QVERIFY(fs::exists(folder.Path() / "obs" / (std::string(kNames[0]) + ".wav")));
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: ") + kNames[0] + ".wav");
}

void WindowTableTest::deleteShortcutWorksFromTheGrid() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {kNames[0], kNames[1]}, {});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  grid->setFocus();
  // Focus can arrive some time after setFocus(), and hasFocus() is true only in the active window,
  // so the key press waits for it.
  QVERIFY(QTest::qWaitFor([&] { return grid->hasFocus(); }));
  boxes.answers = {Answer::kYes};
  // The key goes to the grid, not the menu, so this fails if the view keeps Delete for itself.
  QTest::keyClick(grid, Qt::Key_Delete);
  QCOMPARE(boxes.Texts(), QStringList{QString("Удалить текущее событие ") + kNames[0] + "?"});
  QCOMPARE(window->Log().Table().EventCount(), 1);
}

// The popup menu opens where the right button was pressed, but the row to delete stays the one
// the user chose, and the question names it.
void WindowTableTest::aRightClickLeavesTheCurrentRowForTheDelete() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {kNames[0], kNames[1], kNames[2]}, {});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 1)).center());
  QCOMPARE(window->Log().Table().CurrentRow(), 2);
  // Presses on the row below the current one, which must stay where the left click put it.
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {},
                    grid->visualRect(grid->model()->index(2, 1)).center());
  // An open popup takes mouse and keyboard input, so it is closed before the test goes on.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  QCOMPARE(window->Log().Table().CurrentRow(), 2);
  boxes.answers = {Answer::kYes};
  MenuItem(*window, "Удалить событие")->trigger();
  QCOMPARE(boxes.Texts(), QStringList{QString("Удалить текущее событие ") + kNames[1] + "?"});
  // The event under the right click, kNames[2], is still there; the one named in the question is
  // gone.
  QCOMPARE(Column(*grid->model(), 1), (QStringList{kNames[0], kNames[2]}));
}

}  // namespace sky::test

// Provides main() with the application object that widgets need. The test class is declared in a
// .cpp file, so its moc output has to be included here as well.
QTEST_MAIN(sky::test::WindowTableTest)
#include "window_table_test.moc"
