// The menu tells what the user chose, with the choice itself, and takes the program's state
// without telling it back as a choice (the filter excepted: the recorder follows it either way).
#include <QAction>
#include <QWidget>
#include <QtTest>

#include "eventlog/event_table.h"
#include "ui/actions.h"
#include "window_fixture.h"

namespace sky::test {

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name. A renamed test must take its _data slot along.
class MainActionsTest : public QObject {
  Q_OBJECT
 private slots:
  void aChoiceIsToldWithWhatWasChosen_data();
  void aChoiceIsToldWithWhatWasChosen();
  void stateShownFromCodeIsNotToldAsAChoice();
};

namespace {

QString OnOff(bool on) { return on ? "on" : "off"; }

// Every signal that carries a choice, written down as it comes.
void Record(MainActions& actions, QStringList& told) {
  // The receiver lives in the same thread, so each lambda runs inside the emit and its entry is in
  // told by the time trigger() or a Show call returns. No event loop is needed.
  QObject::connect(&actions, &MainActions::sampleRateChosen, &actions,
                   [&told](int rate) { told << "rate " + QString::number(rate); });
  // The enum goes in as its number. The expected texts are built from the same enumerators, so
  // renumbering them breaks no row.
  QObject::connect(&actions, &MainActions::filterChanged, &actions, [&told](FilterChoice f) {
    told << "filter " + QString::number(static_cast<int>(f));
  });
  QObject::connect(&actions, &MainActions::viewModeChosen, &actions, [&told](ViewMode mode) {
    told << "view " + QString::number(static_cast<int>(mode));
  });
  QObject::connect(&actions, &MainActions::fillModeToggled, &actions,
                   [&told](bool on) { told << "fill " + OnOff(on); });
  QObject::connect(&actions, &MainActions::chartAutoUpdateToggled, &actions,
                   [&told](bool on) { told << "chart update " + OnOff(on); });
  QObject::connect(&actions, &MainActions::chartMarksToggled, &actions,
                   [&told](bool on) { told << "marks " + OnOff(on); });
  QObject::connect(&actions, &MainActions::webPageToggled, &actions,
                   [&told](bool on) { told << "web page " + OnOff(on); });
  QObject::connect(&actions, &MainActions::saveSettingsChosen, &actions,
                   [&told] { told << "save settings"; });
}

}  // namespace

void MainActionsTest::aChoiceIsToldWithWhatWasChosen_data() {
  // QFETCH finds the columns by these names and this type, so both must agree with the test
  // function.
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("told");  // a check item's state is added: " on" or " off"
  QTest::newRow("a rate") << "22050 Гц"
                          << "rate 22050";
  QTest::newRow("the band pass") << "ПФ 0,3 .. 3,4 кГц"
                                 << "filter " + QString::number(int(FilterChoice::kBandPass));
  QTest::newRow("the 50 Hz reject") << "РФ 50 Гц"
                                    << "filter " + QString::number(int(FilterChoice::kReject50Hz));
  QTest::newRow("a view mode") << "Спектрограмма"
                               << "view " + QString::number(int(ViewMode::kSpectrogram));
  // Only the stem stands here, since the state depends on the click: "fill" becomes "fill on" or
  // "fill off".
  QTest::newRow("the fill mode") << "Включить режим заполнения"
                                 << "fill";
  QTest::newRow("the chart's update") << "Обновлять диаграмму автоматически"
                                      << "chart update";
  QTest::newRow("the chart's marks") << "Отображать маркеры"
                                     << "marks";
  QTest::newRow("the web page") << "Веб-страница станции"
                                << "web page";
  QTest::newRow("a command") << "Сохранить настройки"
                             << "save settings";
}

void MainActionsTest::aChoiceIsToldWithWhatWasChosen() {
  QFETCH(QString, caption);
  QFETCH(QString, told);
  EventTable table;
  QWidget window;
  // Declared after table and window, so it is destroyed before the two objects it was given.
  MainActions actions(table, &window);
  QStringList heard;
  Record(actions, heard);
  QAction* item = MenuItem(window, caption);
  // A check item twice: it is told checked once and unchecked once.
  const bool check = item->isCheckable() && item->actionGroup() == nullptr;
  QStringList expected;
  // Items of an action group get one click: a second click on the checked item of an exclusive
  // group would not uncheck it.
  for (int i = 0; i < (check ? 2 : 1); ++i) {
    item->trigger();
    // trigger() has already flipped a check item, so isChecked() gives the new state. An item that
    // starts unchecked yields "fill on", then "fill off".
    expected << (check ? told + " " + OnOff(item->isChecked()) : told);
  }
  // The whole list is compared, so a choice told twice, or a second signal from the same click,
  // fails too.
  QCOMPARE(heard, expected);
  // The expected texts follow the item's own state, so an item stuck at on would match with "fill
  // on" twice. Two different entries prove that it toggled.
  if (check) QCOMPARE(QSet<QString>(heard.begin(), heard.end()).size(), 2);
}

void MainActionsTest::stateShownFromCodeIsNotToldAsAChoice() {
  EventTable table;
  QWidget window;
  MainActions actions(table, &window);
  QStringList heard;
  Record(actions, heard);
  actions.ShowSampleRate(11025);
  actions.ShowViewMode(ViewMode::kSpectrogram);
  actions.ShowFillMode(true);
  actions.ShowChartAutoUpdate(true);
  actions.ShowChartMarks(true);
  // Checked before ShowFilter, the one call here that is expected to add an entry.
  QCOMPARE(heard, QStringList());
  actions.ShowFilter(FilterChoice::kReject50Hz);
  QCOMPARE(heard, QStringList{"filter " + QString::number(int(FilterChoice::kReject50Hz))});
  // Reading the state back shows that the silent calls took effect; calls that did nothing would
  // also have left the list empty.
  QCOMPARE(actions.CheckedSampleRate(), std::optional<int>(11025));
  QCOMPARE(actions.CheckedViewMode(), ViewMode::kSpectrogram);
  QVERIFY(actions.FillMode() && actions.ChartAutoUpdate() && actions.ChartMarks());
  QCOMPARE(actions.CheckedFilter(), std::optional<FilterChoice>(FilterChoice::kReject50Hz));
}

}  // namespace sky::test

// Supplies main() with the application object that must exist before a QWidget is made.
QTEST_MAIN(sky::test::MainActionsTest)
#include "main_actions_test.moc"
