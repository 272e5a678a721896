// The settings on the controls: a save and a load through the controls reproduce every option,
// "Сохранить настройки", and the question at closing with its three answers.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "recording/recording_session.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/recording_panel.h"
#include "ui/settings_binding.h"
#include "ui/signal_view.h"
#include "ui/up_down.h"
#include "window_fixture.h"

// Drives the main window's controls and menu items as a user would, then checks what reaches the
// settings file, the shared trigger level, the dial and the question at closing. A test creates
// its WorkingFolder first and writes Skyecholog.ini before MakeWindow, because the window takes
// its settings while it is being made. ScriptedDialogs stands in for message boxes: it hands out
// prepared answers and keeps what was asked. The metatype declaration lets Answer travel through
// the QVariant-based data table of closingAnswers.
Q_DECLARE_METATYPE(sky::Answer)

namespace sky::test {

namespace fs = std::filesystem;

// Qt Test runs the private slots in declaration order and repeats a slot for each row of the slot
// named the same plus _data, so the two names of a pair must change together.
class WindowSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void everyOptionSurvivesASaveAndALoadThroughTheControls();
  void theToneDetectorOptionsGoThroughTheirSection();
  void closingAsksOnlyWhenSomethingChanged_data();
  void closingAsksOnlyWhenSomethingChanged();
  void closingAnswers_data();
  void closingAnswers();
  void aTriggerLevelOutsideTheControlIsSaidAndTheControlAndLevelAgree_data();
  void aTriggerLevelOutsideTheControlIsSaidAndTheControlAndLevelAgree();
  void theControlAndTheDialShowTheTriggerLevelAndOnlyAUserEditWritesIt_data();
  void theControlAndTheDialShowTheTriggerLevelAndOnlyAUserEditWritesIt();
};

namespace {

// Binary mode keeps line ends and code page bytes as they are on disk. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every option away from its default, set as a user would.
void ChangeEverything(TForm1& w) {
  const QWidget& p = w;
  const MenuItems a(w);
  a("11025 Гц")->trigger();
  a("ПФ 0,3 .. 3,4 кГц")->trigger();
  Control<QCheckBox>(p, "Фильтр импульсных помех")->click();
  // The three strength buttons are disabled until the impulse filter box above is checked, and a
  // click on a disabled button does nothing, so the box has to come first.
  Control<QRadioButton>(p, "жесткий")->click();
  // A click toggles, so the result depends on the default: automatic level starts on and ends off
  // here, which is why autoLevel is expected to be false.
  Control<QCheckBox>(p, "Авто-регулировка. уровня ")->click();
  Control<UpDown>(p, "Авто-регулировка. уровня ")->setValue(-7);
  Control<QCheckBox>(p, "Игнор. сигн. длительн. более")->click();
  Control<UpDown>(p, "Игнор. сигн. длительн. более")->setValue(120);
  Control<UpDown>(p, "Останавливать запись через")->setValue(4);
  Control<QCheckBox>(p, "Не сохранять аудио файлы ")->click();
  Control<UpDown>(p, "Уровень вкл. записи")->setValue(71);
  a("Обновлять диаграмму автоматически")->trigger();
  a("Отображать маркеры")->trigger();
  // Fill mode is switched on before the spectrogram is chosen, because the spectrogram disables
  // this item and triggering a disabled action has no effect.
  a("Включить режим заполнения")->trigger();
  a("Спектрограмма")->trigger();
  Control<UpDown>(w, "Контраст")->setValue(57);
  Control<QCheckBox>(p, "Удалять аудио файлы")->click();
  Control<QCheckBox>(p, "Автосохранение через")->click();
  Control<UpDown>(p, "Автосохранение через")->setValue(45);
  Control<QCheckBox>(p, "Выключить компьютер")->click();
  // The boxes are set by zero-based index, and Settings keeps the index and not the shown text:
  // 17, 10 and 5 come back as dayIndex, monthIndex and hourIndex.
  Control<QComboBox>(p, "DayComboBox")->setCurrentIndex(17);
  Control<QComboBox>(p, "MonthComboBox")->setCurrentIndex(10);
  Control<QComboBox>(p, "HourComboBox")->setCurrentIndex(5);
}

}  // namespace

// Two windows share one working folder: the first changes and saves the options, the second starts
// from the file left behind. The file is compared with a hand-built Settings, then the second
// window's controls are compared with the same Settings, so a fault in writing and one in showing
// fail at different lines.
void WindowSettingsTest::everyOptionSurvivesASaveAndALoadThroughTheControls() {
  WorkingFolder folder;
  Settings written;
  {
    ScriptedDialogs boxes;
    auto window = MakeWindow(boxes);
    ChangeEverything(*window);
    MenuItem(*window, "Сохранить настройки")->trigger();
    QVERIFY(window->close());  // saved: nothing to ask
    QCOMPARE(boxes.asked.size(), size_t(0));
    QVERIFY(LoadSettings(window->SettingsPath(), written).complete);
  }
  // Starts from the defaults, so a field not listed here must still hold its default in the file.
  // A new option needs a step in ChangeEverything and a line here.
  Settings expected;
  expected.frequency = 11025;
  expected.typeFilter = FilterChoice::kBandPass;
  expected.filter = true;
  expected.filterLevel = 3;
  expected.autoLevel = false;
  expected.autoLevelShift = -7;
  expected.ignoreLongSignal = true;
  expected.timeIgnore = 120;
  expected.timeStop = 4;
  expected.noSaveFiles = true;
  expected.triggerLevel = 71;
  expected.autoFillChart = true;
  expected.markerVisible = false;
  expected.enableFillWave = true;
  expected.waveViewMode = ViewMode::kSpectrogram;
  expected.contrastOfSpectrogramma = 57;
  expected.deleteEventFiles = true;
  expected.autoSave = true;
  expected.autoSavePeriod = 45;
  expected.shutDownEnable = true;
  expected.dayIndex = 17;
  expected.monthIndex = 10;
  expected.hourIndex = 5;
  QVERIFY(written == expected);

  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  const QWidget& p = *window;
  QCOMPARE(window->SampleRate(), 11025);
  QVERIFY(MenuItem(*window, "ПФ 0,3 .. 3,4 кГц")->isChecked());
  QVERIFY(Control<QRadioButton>(p, "жесткий")->isChecked() &&
          Control<QRadioButton>(p, "жесткий")->isEnabled());
  QCOMPARE(Control<QLineEdit>(p, "Авто-регулировка. уровня ")->text(), QString("-7"));
  // The shift stays visible as -7 although its edit is disabled while automatic level is off:
  // disabling must not clear the value.
  QVERIFY(!Control<QLineEdit>(p, "Авто-регулировка. уровня ")->isEnabled());
  QCOMPARE(Control<QLineEdit>(p, "Игнор. сигн. длительн. более")->text(), QString("120"));
  QCOMPARE(Control<QLineEdit>(p, "Останавливать запись через")->text(), QString("4"));
  QCOMPARE(Control<UpDown>(p, "Уровень вкл. записи")->value(), 71);
  QCOMPARE(Control<QLineEdit>(p, "Автосохранение через")->text(), QString("45"));
  QVERIFY(Control<QLineEdit>(p, "Автосохранение через")->isEnabled());
  QVERIFY(window->Wave().FillMode());
  QVERIFY(MenuItem(*window, "Спектрограмма")->isChecked());
  QCOMPARE(window->Wave().Contrast(), 57);
  // Reads the second window's controls back into a Settings. The lambdas that take a value do
  // nothing, so the call cannot alter the window, and those capturing by reference live only until
  // this statement ends.
  QVERIFY(ReadControls(SettingsControls{
              window->ControlPanel(), *window->findChild<MainActions*>(),
              *window->findChild<SignalView*>("Panel1"), [&] { return window->SampleRate(); },
              [](int) {}, [&] { return window->Shared().triggerLevel.load(); }, [](uint8_t) {},
              [](ViewMode) {}, [](int) {}, [](bool) {}, [](bool) {}, nullptr, nullptr}) ==
          expected);
  // Loading settings into the controls must not count as a change by the user, so the close asks
  // nothing.
  QVERIFY(window->close());
  QCOMPARE(boxes.asked.size(), size_t(0));
}

void WindowSettingsTest::theToneDetectorOptionsGoThroughTheirSection() {
  WorkingFolder folder;
  {
    // Defaults: the window's save adds no section.
    ScriptedDialogs boxes;
    auto window = MakeWindow(boxes);
    MenuItem(*window, "Сохранить настройки")->trigger();
    // The raw text is searched because a loaded Settings would hold the same defaults with or
    // without the section.
    QVERIFY(ReadTextFile(window->SettingsPath()).find("Tone_Detector") == std::string::npos);
  }
  folder.Write("Skyecholog.ini",
               "[Tone_Detector]\r\nDetector=tone\r\nTone=1234.5\r\nThresholdDb=14\r\n"
               "DopplerHz=25\r\nMinEcho=0.05\r\n");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  const QWidget& p = *window;
  // Index 1 is the tone detector and index 0 the amplitude trigger; the tone's controls are
  // enabled only for the former.
  QCOMPARE(Control<QComboBox>(p, "Детектор")->currentIndex(), 1);
  QVERIFY(Control<QDoubleSpinBox>(p, "Порог над шумом, дБ")->isEnabled());
  QCOMPARE(Control<QDoubleSpinBox>(p, "Тон несущей, Гц")->value(), 1234.5);
  QCOMPARE(Control<QDoubleSpinBox>(p, "Порог над шумом, дБ")->value(), 14.0);
  QCOMPARE(Control<QDoubleSpinBox>(p, "Доплер ±, Гц")->value(), 25.0);
  // Only two values are edited, so the save has to combine 9.5 and 60 with the loaded tone 1234.5
  // and the shortest echo 0.05, which no step here touches.
  Control<QDoubleSpinBox>(p, "Порог над шумом, дБ")->setValue(9.5);
  Control<QDoubleSpinBox>(p, "Доплер ±, Гц")->setValue(60);
  MenuItem(*window, "Сохранить настройки")->trigger();
  Settings file;
  QVERIFY(LoadSettings(window->SettingsPath(), file).complete);
  // The extra parentheses keep the commas of the braced initializer from splitting the macro's
  // argument.
  QVERIFY(file.detector == (DetectorSettings{DetectorKind::kTone, 1234.5, 9.5, 60, 0.05}));
  // Back to the amplitude trigger: said in the section, the tone's options kept.
  Control<QComboBox>(p, "Детектор")->setCurrentIndex(0);
  QVERIFY(!Control<QDoubleSpinBox>(p, "Порог над шумом, дБ")->isEnabled());
  MenuItem(*window, "Сохранить настройки")->trigger();
  QVERIFY(LoadSettings(window->SettingsPath(), file).complete);
  QVERIFY(file.detector == (DetectorSettings{DetectorKind::kAmplitude, 1234.5, 9.5, 60, 0.05}));
  QVERIFY(window->close());
  QCOMPARE(boxes.asked.size(), size_t(0));
}

// The same move to 90 is made in both rows. With automatic level on, the trigger level does not
// count as a changed setting; with it off, it does.
void WindowSettingsTest::closingAsksOnlyWhenSomethingChanged_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<bool>("asks");
  QTest::newRow("trigger level moved with automatic level on") << "[Record_Options]\nAutoLevel=On\n"
                                                               << false;
  QTest::newRow("trigger level moved with automatic level off")
      << "[Record_Options]\nAutoLevel=Off\n"
      << true;
}

void WindowSettingsTest::closingAsksOnlyWhenSomethingChanged() {
  QFETCH(QString, settings);
  QFETCH(bool, asks);
  WorkingFolder folder;
  folder.Write("Skyecholog.ini", settings.toStdString());
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  Control<UpDown>(*window, "Уровень вкл. записи")->setValue(90);
  // Prepared for both rows: where nothing is asked the answer stays unused, and where the question
  // comes, "no" lets the window close without saving.
  boxes.answers = {Answer::kNo};
  QVERIFY(window->close());
  QCOMPARE(boxes.asked.size(), size_t(asks ? 1 : 0));
}

void WindowSettingsTest::closingAnswers_data() {
  QTest::addColumn<Answer>("answer");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("saved");
  QTest::newRow("yes") << Answer::kYes << true << true;
  QTest::newRow("no") << Answer::kNo << true << false;
  QTest::newRow("cancel") << Answer::kCancel << false << false;
}

void WindowSettingsTest::closingAnswers() {
  QFETCH(Answer, answer);
  QFETCH(bool, closes);
  QFETCH(bool, saved);
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // Shown first, because being visible or hidden after close() tells something only about a window
  // that was visible before.
  window->show();
  Control<QCheckBox>(*window, "Не сохранять аудио файлы ")->click();
  boxes.answers = {answer};
  QCOMPARE(window->close(), closes);
  QCOMPARE(window->isVisible(), !closes);
  QCOMPARE(boxes.asked.size(), size_t(1));
  QCOMPARE(boxes.asked[0].text, QString("Сохранить текущие настройки?"));
  QCOMPARE(boxes.asked[0].buttons, AnswerButtons::kYesNoCancel);
  Settings file;
  // The result of the load is left unchecked: after "no" or "cancel" nothing was saved, and
  // noSaveFiles then keeps its default, false.
  LoadSettings(window->SettingsPath(), file);
  QCOMPARE(file.noSaveFiles, saved);
}

void WindowSettingsTest::aTriggerLevelOutsideTheControlIsSaidAndTheControlAndLevelAgree_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("level");  // the spin control's, the dial's and the recorder's
  QTest::addColumn<bool>("said");
  // The control runs from 1 to 127 and gets the low 8 bits of the stored number: 300 - 256 = 44
  // fits, while 200 is unchanged by the cut and is then limited to 127.
  QTest::newRow("low 8 bits in range") << "300" << 44 << true;
  QTest::newRow("low 8 bits above") << "200" << 127 << true;
  // 383 is 256 + 127, so the low 8 bits fall exactly on the maximum without limiting. It is still
  // reported, because the stored number is not the level in use.
  QTest::newRow("the spin control's own maximum") << "383" << 127 << true;
  QTest::newRow("zero") << "0" << 1 << true;
  QTest::newRow("in range") << "50" << 50 << false;
}

void WindowSettingsTest::aTriggerLevelOutsideTheControlIsSaidAndTheControlAndLevelAgree() {
  QFETCH(QString, stored);
  QFETCH(int, level);
  QFETCH(bool, said);
  WorkingFolder folder;
  folder.Write("Skyecholog.ini", "[Record_Options]\r\nAutoLevel=Off\r\nTriggerLevel=" +
                                     stored.toStdString() + "\r\n");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(Control<UpDown>(*window, "Уровень вкл. записи")->value(), level);
  QCOMPARE(int(window->Shared().triggerLevel.load()), level);
  QCOMPARE(int(window->Indicator()->CompareLevel()), level);
  const QString status = Control<QLabel>(*window, "Label_message")->text();
  QCOMPARE(status.contains("TriggerLevel " + stored), said);
  // The searched text is plain ASCII, so the history can be searched as raw bytes without
  // converting its code page.
  const std::string history = ReadTextFile(folder.Path() / "Skyecholog.hst");
  QCOMPARE(history.find("TriggerLevel " + stored.toStdString()) != std::string::npos, said);
}

void WindowSettingsTest::theControlAndTheDialShowTheTriggerLevelAndOnlyAUserEditWritesIt_data() {
  QTest::addColumn<int>("automatic");  // the level the automatic level moves to; 0: none
  QTest::addColumn<int>("userSteps");  // arrow keys up on the control, before the level is shown
  QTest::addColumn<int>("level");      // the level's, the control's and the dial's afterwards
  QTest::newRow("the automatic level") << 41 << 0 << 41;
  // The file sets 20 and one arrow key adds 2, so three keys give 20 + 3 * 2 = 26. In the next row
  // the control still shows 20 when the key arrives, since the move to 41 has not been shown, and
  // one key writes 22.
  QTest::newRow("a user's steps") << 0 << 3 << 26;
  // The user's edit is the newer: the automatic level shown late must not take it back.
  QTest::newRow("a user's step between the automatic level's move and its showing")
      << 41 << 1 << 22;
}

void WindowSettingsTest::theControlAndTheDialShowTheTriggerLevelAndOnlyAUserEditWritesIt() {
  QFETCH(int, automatic);
  QFETCH(int, userSteps);
  QFETCH(int, level);
  WorkingFolder folder;
  folder.Write("Skyecholog.ini", "[Record_Options]\r\nAutoLevel=On\r\nTriggerLevel=20\r\n");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  UpDown* control = Control<UpDown>(*window, "Уровень вкл. записи");
  // The level monitor moves the level first and has the window show it afterwards.
  if (automatic) window->Shared().triggerLevel.store(static_cast<uint8_t>(automatic));
  control->setFocus();
  for (int step = 0; step < userSteps; ++step) QTest::keyClick(control, Qt::Key_Up);
  // Delivers the value stored before the keys. In the last row the shared level is 22 by now, so
  // this late showing of 41 must leave the level, the control and the dial at 22.
  if (automatic) window->Host().ApplyAutoLevel(static_cast<uint8_t>(automatic));
  QCOMPARE(int(window->Shared().triggerLevel.load()), level);
  QCOMPARE(control->value(), level);
  QCOMPARE(int(window->Indicator()->CompareLevel()), level);
  QCOMPARE(boxes.Texts(), QStringList());
}

}  // namespace sky::test

// The .moc include below is needed because a class with Q_OBJECT declared in a .cpp file has its
// meta-object code generated into that separate file.
QTEST_MAIN(sky::test::WindowSettingsTest)
#include "window_settings_test.moc"
