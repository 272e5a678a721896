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

#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/recording_panel.h"
#include "ui/settings_binding.h"
#include "ui/signal_view.h"
#include "ui/up_down.h"
#include "window_fixture.h"

Q_DECLARE_METATYPE(sky::Answer)

namespace sky::test {

namespace fs = std::filesystem;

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
};

namespace {

std::string ReadTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every option away from its default, set as a user would.
void ChangeEverything(TForm1& w) {
  RecordingPanel& p = w.ControlPanel();
  const MenuItems a(w);
  a("11025 Гц")->trigger();
  a("ПФ 0,3 .. 3,4 кГц")->trigger();
  p.shortsignalCheckBox->click();
  p.RadioButton3->click();
  p.AutoLevelCheckBox->click();
  p.UpDown5->setValue(-7);
  p.longsignalCheckBox->click();
  p.UpDown2->setValue(120);
  p.UpDown1->setValue(4);
  p.NoSaveCheckBox->click();
  p.UpDown3->setValue(71);
  a("Обновлять диаграмму автоматически")->trigger();
  a("Отображать маркеры")->trigger();
  a("Включить режим заполнения")->trigger();
  a("Спектрограмма")->trigger();
  Control<UpDown>(w, "Контраст")->setValue(57);
  p.DelEventFileCheckBox->click();
  p.AutoSaveCheckBox->click();
  p.UpDown6->setValue(45);
  p.ShutDownCheckBox->click();
  p.DayComboBox->setCurrentIndex(17);
  p.MonthComboBox->setCurrentIndex(10);
  p.HourComboBox->setCurrentIndex(5);
}

}  // namespace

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
  const RecordingPanel& p = window->ControlPanel();
  QCOMPARE(window->SampleRate(), 11025);
  QVERIFY(MenuItem(*window, "ПФ 0,3 .. 3,4 кГц")->isChecked());
  QVERIFY(p.RadioButton3->isChecked() && p.RadioButton3->isEnabled());
  QCOMPARE(p.AutoLevelEdit->text(), QString("-7"));
  QVERIFY(!p.AutoLevelEdit->isEnabled());
  QCOMPARE(p.LongSignalEdit->text(), QString("120"));
  QCOMPARE(p.StopRecTimeEdit->text(), QString("4"));
  QCOMPARE(p.UpDown3->value(), 71);
  QCOMPARE(p.AutoSaveEdit->text(), QString("45"));
  QVERIFY(p.AutoSaveEdit->isEnabled());
  QVERIFY(window->Wave().FillMode());
  QVERIFY(MenuItem(*window, "Спектрограмма")->isChecked());
  QCOMPARE(window->Wave().Contrast(), 57);
  QVERIFY(ReadControls(SettingsControls{
              const_cast<RecordingPanel&>(p), *window->findChild<MainActions*>(),
              *window->findChild<SignalView*>("Panel1"), [&] { return window->SampleRate(); },
              [](int) {}, [&] { return window->Shared().triggerLevel.load(); }, [](uint8_t) {},
              [](ViewMode) {}, [](int) {}, [](bool) {}, [](bool) {}}) == expected);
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
    QVERIFY(ReadTextFile(window->SettingsPath()).find("Tone_Detector") == std::string::npos);
  }
  folder.Write("Skyecholog.ini",
               "[Tone_Detector]\r\nDetector=tone\r\nTone=1234.5\r\nThresholdDb=14\r\n"
               "DopplerHz=25\r\nMinEcho=0.05\r\n");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  RecordingPanel& p = window->ControlPanel();
  QCOMPARE(p.DetectorComboBox->currentIndex(), 1);
  QVERIFY(p.ToneThresholdSpinBox->isEnabled());
  QCOMPARE(p.ToneSpinBox->value(), 1234.5);
  QCOMPARE(p.ToneThresholdSpinBox->value(), 14.0);
  QCOMPARE(p.DopplerSpinBox->value(), 25.0);
  p.ToneThresholdSpinBox->setValue(9.5);
  p.DopplerSpinBox->setValue(60);
  MenuItem(*window, "Сохранить настройки")->trigger();
  Settings file;
  QVERIFY(LoadSettings(window->SettingsPath(), file).complete);
  QVERIFY(file.detector == (DetectorSettings{DetectorKind::kTone, 1234.5, 9.5, 60, 0.05}));
  // Back to the amplitude trigger: said in the section, the tone's options kept.
  p.DetectorComboBox->setCurrentIndex(0);
  QVERIFY(!p.ToneThresholdSpinBox->isEnabled());
  MenuItem(*window, "Сохранить настройки")->trigger();
  QVERIFY(LoadSettings(window->SettingsPath(), file).complete);
  QVERIFY(file.detector == (DetectorSettings{DetectorKind::kAmplitude, 1234.5, 9.5, 60, 0.05}));
  QVERIFY(window->close());
  QCOMPARE(boxes.asked.size(), size_t(0));
}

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
  window->ControlPanel().UpDown3->setValue(90);
  boxes.answers = {Answer::No};
  QVERIFY(window->close());
  QCOMPARE(boxes.asked.size(), size_t(asks ? 1 : 0));
}

void WindowSettingsTest::closingAnswers_data() {
  QTest::addColumn<Answer>("answer");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("saved");
  QTest::newRow("yes") << Answer::Yes << true << true;
  QTest::newRow("no") << Answer::No << true << false;
  QTest::newRow("cancel") << Answer::Cancel << false << false;
}

void WindowSettingsTest::closingAnswers() {
  QFETCH(Answer, answer);
  QFETCH(bool, closes);
  QFETCH(bool, saved);
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  window->ControlPanel().NoSaveCheckBox->click();
  boxes.answers = {answer};
  QCOMPARE(window->close(), closes);
  QCOMPARE(window->isVisible(), !closes);
  QCOMPARE(boxes.asked.size(), size_t(1));
  QCOMPARE(boxes.asked[0].text, QString("Сохранить текущие настройки?"));
  QCOMPARE(boxes.asked[0].buttons, AnswerButtons::YesNoCancel);
  Settings file;
  LoadSettings(window->SettingsPath(), file);
  QCOMPARE(file.noSaveFiles, saved);
}

void WindowSettingsTest::aTriggerLevelOutsideTheControlIsSaidAndTheControlAndLevelAgree_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("level");  // the spin control's, the dial's and the recorder's
  QTest::addColumn<bool>("said");
  QTest::newRow("low 8 bits in range") << "300" << 44 << true;
  QTest::newRow("low 8 bits above") << "200" << 127 << true;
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
  QCOMPARE(window->ControlPanel().UpDown3->value(), level);
  QCOMPARE(int(window->Shared().triggerLevel.load()), level);
  QCOMPARE(int(window->Indicator()->CompareLevel()), level);
  const QString status = Control<QLabel>(*window, "Label_message")->text();
  QCOMPARE(status.contains("TriggerLevel " + stored), said);
  const std::string history = ReadTextFile(folder.Path() / "Skyecholog.hst");
  QCOMPARE(history.find("TriggerLevel " + stored.toStdString()) != std::string::npos, said);
}

}  // namespace sky::test

QTEST_MAIN(sky::test::WindowSettingsTest)
#include "window_settings_test.moc"
