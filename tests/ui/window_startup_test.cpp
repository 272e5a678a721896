// Start-up of the window: the order of FormCreate with and without a settings file, its two
// failure paths, and the command line.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "common/cp1251.h"
#include "eventlog/first_save.h"
#include "eventlog/recording_claim.h"
#include "recording/wave_input.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/dial_widget.h"
#include "ui/event_table_panel.h"
#include "ui/qt_translations.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "ui/up_down.h"
#include "viewer/wave_view.h"
#include "window_fixture.h"

namespace sky::test {

namespace fs = std::filesystem;

// Starts the main window under differing conditions, such as no settings file, a bad value, a
// missing dial picture, a table or /record among the arguments and a sound input that refuses, and
// checks the state it ends up in. The folder is prepared before the window is made, because
// settings, tables and audio folders are handled during the start. MakeWindow covers the plain
// cases; tests that watch the pauses or the sound input build TForm1 from their own FormOptions.
// What the user is told is checked in two places: boxes through ScriptedDialogs, and notices
// without a box in Label_message and Skyecholog.hst.
class WindowStartupTest : public QObject {
  Q_OBJECT
 private slots:
  void withoutSettingsFileTheDefaultsAreOnTheControls();
  void settingsFileValuesReachTheControlsWithTheirSideEffects();
  void settingsValueThatIsNoIntegerStopsBeforeTheTriggerLevelAndTheCommandLine();
  void missingDialPictureStopsBeforeTheSettings();
  void tableOnTheCommandLineIsOpenedAndShown();
  void tableWithoutAudioFolderIsOpenedAfterTheWarning();
  void tableThatDoesNotOpenLeavesTheUnnamedTableWithItsFolder();
  void aFirstSaveStoppedBeforeTheFolderMovedIsFinishedAtStart();
  void recordAloneOnTheCommandLineDoesNothing();
  void deviceThatRefusesLeavesTheButtonDownAndTheRateMenuUsable();
  void aTableAnotherRecorderHoldsIsNotRecordedInto();
  void recordOnTheCommandLineRefusesATableNoSaveCouldWrite_data();
  void recordOnTheCommandLineRefusesATableNoSaveCouldWrite();
  void qtsOwnButtonsSpeakRussian();
  void problemsOfTheStartAreToldWithoutABox_data();
  void problemsOfTheStartAreToldWithoutABox();
  void screenReadersAreToldTheWindowIsAWindow();
  void aSettingsFileWithoutAViewModeChoosesNone();
};

namespace {

// A sound input that refuses every format.
class RefusingInput final : public WaveInput {
 public:
  // Notes the rate before refusing, so a test can tell whether the device was tried at all and at
  // which rate.
  WaveResult Open(const WaveFormat& format, WaveInputEvent*) override {
    rates.push_back(format.sampleRate);
    return WaveResult::kBadFormat;
  }
  // As Open never succeeds, this call and the ones below answer as a device that is not open.
  WaveResult Prepare(WaveHeader*) override { return WaveResult::kNotOpen; }
  WaveResult Unprepare(WaveHeader*) override { return WaveResult::kNotOpen; }
  WaveResult Queue(WaveHeader*) override { return WaveResult::kNotOpen; }
  WaveResult Start() override { return WaveResult::kNotOpen; }
  WaveResult Position(uint64_t*) override { return WaveResult::kNotOpen; }
  WaveResult Reset() override { return WaveResult::kNotOpen; }
  WaveResult Close() override { return WaveResult::kNotOpen; }
  void SetArrivalListener(SampleArrivalListener*) override {}
  // Rates of the Open calls in call order; empty as long as the device has not been tried.
  std::vector<int> rates;
};

// The window's options with scripted dialogs, no pauses and a sound input that refuses; input
// points at that input once the window has made it.
FormOptions RefusingInputOptions(ScriptedDialogs& boxes, RefusingInput*& input) {
  FormOptions options;
  // The options keep a pointer to the caller's dialogs, so boxes must outlive the window;
  // declaring it before the window ensures that.
  options.dialogs = &boxes;
  options.pause = [](int) {};
  // The lambda holds a reference to the caller's pointer variable, which must therefore outlive
  // the window too. Ownership of the input leaves with the returned unique_ptr, so the caller's
  // pointer only observes, and it stays null until the window asks for an input.
  options.makeInput = [&input] {
    auto made = std::make_unique<RefusingInput>();
    input = made.get();
    return made;
  };
  return options;
}

}  // namespace

// Compares the controls, the dial, the labels and the table view with the defaults one by one, so
// a changed default has to be changed here as well.
void WindowStartupTest::withoutSettingsFileTheDefaultsAreOnTheControls() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(window->windowTitle(), QString("Skyecholog"));
  QCOMPARE(window->size(), QSize(415, 667));
  QVERIFY(fs::is_directory(folder.Path() / "noname"));
  std::ifstream history(folder.Path() / "Skyecholog.hst");
  std::stringstream lines;
  lines << history.rdbuf();
  // The history file is written in code page 1251, so it is converted to UTF-8 before being
  // searched for a literal from this source.
  QVERIFY(Cp1251ToUtf8(lines.str()).find("Запуск - ") != std::string::npos);

  const QWidget& p = *window;
  const MenuItems a(*window);
  QCOMPARE(window->SampleRate(), 44100);
  // The burst window is a tenth of the sample rate, 44100 / 10 = 4410 samples, which is 0.1 s.
  QCOMPARE(window->BurstWindow(), 4410);
  QVERIFY(a("44100 Гц")->isChecked());
  QVERIFY(a("Без фильтра")->isChecked());
  QVERIFY(!Control<QCheckBox>(p, "Фильтр импульсных помех")->isChecked());
  QVERIFY(Control<QRadioButton>(p, "средний")->isChecked());
  // The medium strength is selected but cannot be changed while the impulse filter is off.
  QVERIFY(!Control<QRadioButton>(p, "средний")->isEnabled());
  QVERIFY(Control<QCheckBox>(p, "Авто-регулировка. уровня ")->isChecked());
  QVERIFY(Control<QLineEdit>(p, "Авто-регулировка. уровня ")->isEnabled());
  QCOMPARE(Control<QLineEdit>(p, "Авто-регулировка. уровня ")->text(), QString("0"));
  QVERIFY(!Control<QCheckBox>(p, "Игнор. сигн. длительн. более")->isChecked());
  QVERIFY(!Control<QLineEdit>(p, "Игнор. сигн. длительн. более")->isEnabled());
  QCOMPARE(Control<QLineEdit>(p, "Игнор. сигн. длительн. более")->text(), QString("3"));
  QCOMPARE(Control<QLineEdit>(p, "Останавливать запись через")->text(), QString("2"));
  QVERIFY(!Control<QCheckBox>(p, "Не сохранять аудио файлы ")->isChecked());
  QCOMPARE(int(window->Shared().triggerLevel.load()), 20);
  QCOMPARE(Control<UpDown>(p, "Уровень вкл. записи")->value(), 20);
  QCOMPARE(int(window->Indicator()->CompareLevel()), 20);
  QCOMPARE(int(window->Indicator()->Level()), 1);
  QVERIFY(!a("Обновлять диаграмму автоматически")->isChecked());
  QVERIFY(a("Отображать маркеры")->isChecked());
  QVERIFY(!a("Включить режим заполнения")->isChecked());
  // A first start shows events as oscillograms.
  QVERIFY(a("Осциллограмма")->isChecked() && !a("Спектрограмма")->isChecked() &&
          !a("Cпектр")->isChecked());
  QCOMPARE(window->Wave().Mode(), ViewMode::kOscillogram);
  QCOMPARE(Control<UpDown>(*window, "Контраст")->value(), 10);
  QVERIFY(!Control<QCheckBox>(p, "Удалять аудио файлы")->isChecked());
  QVERIFY(!Control<QCheckBox>(p, "Автосохранение через")->isChecked());
  QCOMPARE(Control<QLineEdit>(p, "Автосохранение через")->text(), QString("30"));
  QVERIFY(!Control<QCheckBox>(p, "Выключить компьютер")->isChecked());
  QVERIFY(!Control<QComboBox>(p, "DayComboBox")->isEnabled());
  // The date set from the clock is overwritten by the defaults: 1 January, hour 00.
  QCOMPARE(Control<QComboBox>(p, "DayComboBox")->currentText(), QString("1"));
  QCOMPARE(Control<QComboBox>(p, "MonthComboBox")->currentText(), QString("Января"));
  QCOMPARE(Control<QComboBox>(p, "HourComboBox")->currentText(), QString("00"));

  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString(" Всего событий: 0"));
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->text(), QString(" Режим: Стоп"));
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("noname"));
  // The view reports one row although the table holds no events, so the row count must not be used
  // as the event count.
  QCOMPARE(Control<QTableView>(*window, "Таблица событий")->model()->rowCount(), 1);
  // A start that runs to its end keeps a snapshot of the settings, and the close below stays
  // silent because nothing differs from it.
  QVERIFY(window->HasSavedSnapshot());
  QVERIFY(window->close());  // nothing changed: no question
  QCOMPARE(boxes.asked.size(), size_t(0));
}

// Picks values whose loading must also change other controls, together with three odd ones: a
// trigger level above 255, a day no month has and "on" in lower case.
void WindowStartupTest::settingsFileValuesReachTheControlsWithTheirSideEffects() {
  WorkingFolder folder;
  folder.Write("Skyecholog.ini",
               "[Record_Options]\nFrequency=22050\nFilter=On\nAutoLevel=Off\nIgnoreLongSignal=On\n"
               "TimeIgnore=45\nTriggerLevel=300\nTypeFilter=2\n"
               "[Other_Options]\nWaveViewMode=spectrograph\nContrastOfSpectrogramma=35\n"
               "ShutDownEnable=On\nDay=40\nMonth=3\nHour=23\nMarkerVisible=on\n");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  QCOMPARE(boxes.Texts(), QStringList());
  const QWidget& p = *window;
  const MenuItems a(*window);
  QCOMPARE(window->SampleRate(), 22050);
  QCOMPARE(window->BurstWindow(), 2205);
  QVERIFY(a("22050 Гц")->isChecked() && !a("44100 Гц")->isChecked());
  QVERIFY(a("РФ 50 Гц")->isChecked());
  // The check boxes ran their handlers.
  for (QRadioButton* r : {Control<QRadioButton>(p, "мягкий"), Control<QRadioButton>(p, "средний"),
                          Control<QRadioButton>(p, "жесткий")})
    QVERIFY(r->isEnabled());
  // AutoLevel=Off has to disable the shift's edit as well, just as a click on the box would.
  QVERIFY(!Control<QCheckBox>(p, "Авто-регулировка. уровня ")->isChecked());
  QVERIFY(!Control<QLineEdit>(p, "Авто-регулировка. уровня ")->isEnabled());
  QVERIFY(Control<QLineEdit>(p, "Игнор. сигн. длительн. более")->isEnabled());
  QCOMPARE(Control<QLineEdit>(p, "Игнор. сигн. длительн. более")->text(), QString("45"));
  // Only the low 8 bits of 300 are kept, and the dial and the spin control show them.
  QCOMPARE(int(window->Shared().triggerLevel.load()), 44);
  QCOMPARE(int(window->Indicator()->CompareLevel()), 44);
  QCOMPARE(Control<UpDown>(p, "Уровень вкл. записи")->value(), 44);
  // The view item's handler ran.
  QVERIFY(a("Спектрограмма")->isChecked());
  // The spectrogram has no fill mode, so its item is disabled, while the contrast control is
  // shown.
  QVERIFY(!a("Включить режим заполнения")->isEnabled());
  // isHidden looks at the control's own flag, so the check does not depend on whether the window
  // itself is on the screen, as isVisible would.
  QVERIFY(!Control<UpDown>(*window, "Контраст")->isHidden());
  QCOMPARE(Control<UpDown>(*window, "Контраст")->value(), 35);
  QCOMPARE(window->Wave().Contrast(), 35);
  // Markers are shown by default, so a value other than "On" is taken as off and does not fall
  // back to the default.
  QVERIFY(!a("Отображать маркеры")->isChecked());  // "on" is not "On"
  QVERIFY(Control<QComboBox>(p, "DayComboBox")->isEnabled() &&
          Control<QComboBox>(p, "HourComboBox")->isEnabled());
  // Day=40 matches no entry, which leaves the box without a selection, index -1. The month and
  // hour are still set, and the file counts months from 1: 3 is March.
  QCOMPARE(Control<QComboBox>(p, "DayComboBox")->currentIndex(), -1);
  QCOMPARE(Control<QComboBox>(p, "MonthComboBox")->currentText(), QString("Марта"));
  QCOMPARE(Control<QComboBox>(p, "HourComboBox")->currentText(), QString("23"));
}

// A value that cannot be converted ends the rest of the start. One error box appears, the window
// remains usable, and the steps after the failing one leave no trace.
void WindowStartupTest::settingsValueThatIsNoIntegerStopsBeforeTheTriggerLevelAndTheCommandLine() {
  WorkingFolder folder;
  // 50 differs from the default level 20 and from the dial's initial 62, so a start that went on
  // past the bad frequency would be seen on the dial.
  folder.Write("Skyecholog.ini", "[Record_Options]\nFrequency=abc\nTriggerLevel=50\n");
  // The table exists and has one event, so an event count of 0 below shows that the argument was
  // not acted on.
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt", "/record"});
  QCOMPARE(boxes.Texts(), QStringList{"'abc' is not a valid integer value"});
  QCOMPARE(boxes.asked[0].icon, MessageIcon::kError);
  // Steps 12 and 13 were skipped: the compare hand keeps its own start, no table, no recording.
  QCOMPARE(int(window->Indicator()->CompareLevel()), 62);
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("noname"));
  QCOMPARE(window->Log().Table().EventCount(), 0);
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  // The unnamed table stays the window's table, with its folder.
  QVERIFY(fs::is_directory(folder.Path() / "noname"));
  QVERIFY(!Control<QToolButton>(*window, "Запись")->isChecked());
  // No saved snapshot was taken, so closing asks.
  QVERIFY(!window->HasSavedSnapshot());
  boxes.answers = {Answer::kNo};
  QVERIFY(window->close());
  // The start's error box is still the first entry in asked, so the question at closing is taken
  // from the end.
  QCOMPARE(boxes.asked.back().text, QString("Сохранить текущие настройки?"));
}

void WindowStartupTest::missingDialPictureStopsBeforeTheSettings() {
  WorkingFolder folder(/*withDial=*/false);
  // 11025 here and the single event in obs.evt both differ from a plain start, so 44100 and 0
  // below show that neither the settings nor the command line was reached.
  folder.Write("Skyecholog.ini", "[Record_Options]\nFrequency=11025\n");
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  QCOMPARE(boxes.Texts(), QStringList{"Cannot open file ind1.bmp"});
  // Without the picture there is no dial at all, so code that moves its hands has to expect a null
  // pointer here.
  QVERIFY(window->Indicator() == nullptr);
  QVERIFY(window->findChild<QWidget*>("Indicator") == nullptr);
  QCOMPARE(window->SampleRate(), 44100);
  QCOMPARE(window->Log().Table().EventCount(), 0);
  // The window works without its dial: the trigger level still follows the spin control.
  Control<UpDown>(*window, "Уровень вкл. записи")->setValue(33);
  QCOMPARE(int(window->Shared().triggerLevel.load()), 33);
}

void WindowStartupTest::tableOnTheCommandLineIsOpenedAndShown() {
  WorkingFolder folder;
  // Both events are in the table, but only the one in the second list has an audio file. Column 3
  // therefore reads " +" in the first row and is empty in the second.
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0", "5_3_2004_7-13_0"},
                       {"5_3_2004_7-12_0"});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(Control<QTableView>(*window, "Таблица событий")->model()->rowCount(), 2);
  QCOMPARE(Control<QTableView>(*window, "Таблица событий")->model()->index(0, 3).data().toString(),
           QString(" +"));
  QCOMPARE(Control<QTableView>(*window, "Таблица событий")->model()->index(1, 3).data().toString(),
           QString(""));
  // Unlike the label of a fresh start, this text has no leading space; the two are compared
  // exactly.
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString("Всего событий: 2"));
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("obs"));
  QVERIFY(MenuItem(*window, "Сохранить таблицу событий")->isEnabled());
  QVERIFY(MenuItem(*window, "Удалить событие")->isEnabled());
  QVERIFY(MenuItem(*window, "Отчет")->isEnabled());
  // The first event is selected on opening, so its audio file name is shown without a click.
  QCOMPARE(Control<QLabel>(*window, "LabelName")->text(), QString("Файл: 5_3_2004_7-12_0.wav"));
  QCOMPARE(window->CurrentActivity(), Activity::kNone);
  // The unnamed table was never used, so it has no folder.
  QVERIFY(!fs::exists(folder.Path() / "noname"));
}

void WindowStartupTest::tableWithoutAudioFolderIsOpenedAfterTheWarning() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {});
  // Takes away the audio folder, leaving a table whose folder is missing.
  fs::remove_all(folder.Path() / "obs");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  // The text is compared in full, including the two spaces before the comma.
  QCOMPARE(boxes.Texts(), QStringList{"Не найдена папка аудио-файлов obs  ,будет создана новая!"});
  QCOMPARE(boxes.asked[0].icon, MessageIcon::kWarning);
  QVERIFY(fs::is_directory(folder.Path() / "obs"));
  // The warning does not stop the opening: the folder is created and the event is loaded.
  QCOMPARE(window->Log().Table().EventCount(), 1);
}

void WindowStartupTest::tableThatDoesNotOpenLeavesTheUnnamedTableWithItsFolder() {
  WorkingFolder folder;
  // A single byte is too short for a table, so the opening fails although the file exists.
  folder.Write("short.evt", "\x01");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"short.evt"});
  QCOMPARE(boxes.Texts(), QStringList{"Невозможно открыть файл"});
  QCOMPARE(Control<QLabel>(*window, "Label_message")->text(), QString("noname"));
  QVERIFY(fs::is_directory(folder.Path() / "noname"));
  // A failed opening must not leave behind an audio folder named after the file.
  QVERIFY(!fs::exists(folder.Path() / "short"));
}

// A window stopped after writing obs.evt but before moving noname/ beside it: the next window
// started there moves the folder first, so obs.evt finds its files and no empty obs/ is made.
void WindowStartupTest::aFirstSaveStoppedBeforeTheFolderMovedIsFinishedAtStart() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {});
  fs::remove_all(folder.Path() / "obs");
  fs::create_directory(folder.Path() / "noname");
  folder.Write("noname/5_3_2004_7-12_0.wav", "RIFF");
  // The note records that a first save to obs.evt was under way. The start acts on it before it
  // opens the table, and its removal, checked below, leaves nothing for a later start to finish.
  QVERIFY(WriteFirstSaveNote(folder.Path(), folder.Path() / "obs.evt", true));
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  QCOMPARE(boxes.Texts(), QStringList());
  QVERIFY(fs::exists(folder.Path() / "obs" / "5_3_2004_7-12_0.wav"));
  QVERIFY(!fs::exists(FirstSaveNotePath(folder.Path())));
  // The table was written with no audio files, so the plus can only come from the file moved out
  // of noname.
  QCOMPARE(Control<QTableView>(*window, "Таблица событий")->model()->index(0, 3).data().toString(),
           QString(" +"));
}

void WindowStartupTest::recordAloneOnTheCommandLineDoesNothing() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  int pauses = 0;
  FormOptions options;
  // /record has no table before it, and without one it is ignored: no recording starts and no box
  // appears.
  options.arguments = {"/record"};
  options.dialogs = &boxes;
  // Counts the pauses instead of just skipping them, which shows that the start did not wait for
  // anything.
  options.pause = [&pauses](int) { ++pauses; };
  TForm1 window(std::move(options));
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(pauses, 0);
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  QVERIFY(!Control<QToolButton>(window, "Запись")->isChecked());
  QCOMPARE(Control<QLabel>(window, "Label_message")->text(), QString("noname"));
}

// Follows the button through a refused start, the releasing click and a second try at another
// rate, to show that a refusal leaves the window in a state the user can get out of.
void WindowStartupTest::deviceThatRefusesLeavesTheButtonDownAndTheRateMenuUsable() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  RefusingInput* input = nullptr;
  TForm1 window(RefusingInputOptions(boxes, input));
  const QWidget& p = window;
  Control<QToolButton>(p, "Запись")->click();
  QCOMPARE(boxes.Texts(), QStringList{"Ошибка при обращении к устройству записи звука!"});
  QCOMPARE(boxes.asked[0].icon, MessageIcon::kInformation);
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  // The button stays down and the mode label says waiting although CurrentActivity is kNone, so
  // the button's state is no proof of a running recording.
  QVERIFY(Control<QToolButton>(p, "Запись")->isChecked());
  QCOMPARE(Control<QLabel>(window, "Label_mode")->text(), QString(" Режим: Ожидание"));
  // The sound settings stay open to the user so that another rate can be picked, while a new table
  // is locked until the button is released.
  QVERIFY(MenuItem(window, "Параметры звука")->isEnabled());
  QVERIFY(!MenuItem(window, "Начать новую таблицу")->isEnabled());
  // The next click releases the button and runs the stop branch.
  Control<QToolButton>(p, "Запись")->click();
  QVERIFY(!Control<QToolButton>(p, "Запись")->isChecked());
  QCOMPARE(Control<QLabel>(window, "Label_mode")->text(), QString(" Режим: Стоп"));
  QVERIFY(MenuItem(window, "Начать новую таблицу")->isEnabled());
  // Another rate can be chosen and tried.
  MenuItem(window, "22050 Гц")->trigger();
  // The new rate takes effect at once: 22050 / 10 = 2205 samples.
  QCOMPARE(window.BurstWindow(), 2205);
  Control<QToolButton>(p, "Запись")->click();
  // One box for each refused try; the releasing click in between adds none.
  QCOMPARE(boxes.asked.size(), size_t(2));
  // input points at the input made last, so finding both rates in its list shows that the window
  // used one and the same input for both tries.
  QCOMPARE(input->rates, (std::vector<int>{44100, 22050}));
}

// While another recorder (the headless one, say) records into the table, the window says so and
// does not start; the sound card is never opened.
void WindowStartupTest::aTableAnotherRecorderHoldsIsNotRecordedInto() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  RefusingInput* input = nullptr;
  TForm1 window(RefusingInputOptions(boxes, input));
  // Claims the window's own table on behalf of another recorder. The result stays in scope to the
  // end of the test, so the claim is held during the click.
  const RecordingClaim::Result other = RecordingClaim::Take(window.Log().Identity());
  QVERIFY(other.claim != nullptr);
  Control<QToolButton>(window, "Запись")->click();
  QCOMPARE(boxes.Texts().size(), 1);
  QVERIFY(boxes.Texts()[0].contains("another recorder is recording into this table"));
  QCOMPARE(boxes.asked[0].icon, MessageIcon::kWarning);
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  // Passes both when no input has been made yet, which leaves the pointer null, and when one was
  // made but not opened.
  QVERIFY(input == nullptr || input->rates.empty());
  QVERIFY(MenuItem(window, "Параметры звука")->isEnabled());
}

// The first column picks how the file is spoiled, the second is the text that must appear as the
// reason on the status row.
void WindowStartupTest::recordOnTheCommandLineRefusesATableNoSaveCouldWrite_data() {
  QTest::addColumn<QString>("protection");
  QTest::addColumn<QString>("reason");
  QTest::newRow("write-protected") << "mode"
                                   << "write-protected";
  QTest::newRow("a second hard link") << "link"
                                      << "hard links";
}

// Its rows would be lost at the first auto-save: the unattended start refuses the recording at
// once, telling why on the status row and in the history, without a box and without the device.
void WindowStartupTest::recordOnTheCommandLineRefusesATableNoSaveCouldWrite() {
  QFETCH(QString, protection);
  QFETCH(QString, reason);
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {"5_3_2004_7-12_0"});
  if (protection == "mode") {
    // Only read permission is left, so the table can still be opened and the refusal comes from
    // the check before recording, not from a failed opening.
    fs::permissions(folder.Path() / "obs.evt", fs::perms::owner_read | fs::perms::group_read);
  } else {
    // A second name for the same file. Its permissions stay as they were, so the reason given has
    // to be the links.
    fs::create_hard_link(folder.Path() / "obs.evt", folder.Path() / "copy.evt");
  }
  ScriptedDialogs boxes;
  RefusingInput* input = nullptr;
  FormOptions options = RefusingInputOptions(boxes, input);
  options.arguments = {"obs.evt", "/record"};
  TForm1 window(std::move(options));
  QCOMPARE(boxes.Texts(), QStringList());
  QCOMPARE(window.CurrentActivity(), Activity::kNone);
  QVERIFY(input == nullptr || input->rates.empty());
  QVERIFY(!Control<QToolButton>(window, "Запись")->isChecked());
  // Only the recording is refused; the table named before /record is open with its event.
  QCOMPARE(window.Log().Table().EventCount(), 1);
  const QString status = Control<QLabel>(window, "Label_message")->text();
  // The row holds the table's name, the general message and then the cause. The name and message
  // are compared word for word, while the cause, which differs per row, is only searched for.
  QVERIFY2(status.startsWith("obs - Невозможно сохранить файл! Возможно, он занят другим "
                             "приложением.") &&
               status.contains(reason),
           qPrintable(status));
  std::ifstream history(folder.Path() / "Skyecholog.hst");
  std::stringstream lines;
  lines << history.rdbuf();
  const std::string text = Cp1251ToUtf8(lines.str());
  QVERIFY2(text.find("Предупреждение - ") != std::string::npos &&
               text.find("Невозможно сохранить файл!") != std::string::npos,
           text.c_str());
}

// Last: the translations stay installed for the rest of the process.
void WindowStartupTest::qtsOwnButtonsSpeakRussian() {
  QVERIFY2(InstallQtRussianTranslations(*QCoreApplication::instance()),
           "Qt's Russian translations (qt6-translations-l10n) are not installed");
  // The box is built but never shown, since its standard buttons exist as soon as the constructor
  // returns.
  QMessageBox box(QMessageBox::Question, "Внимание!", "Сохранить таблицу событий?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // A button's text can carry an ampersand that marks its shortcut key, so it is removed before
  // the comparison.
  QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Да"));
  QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Нет"));
  QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Отмена"));
}

void WindowStartupTest::problemsOfTheStartAreToldWithoutABox_data() {
  QTest::addColumn<QString>("problem");
  QTest::addColumn<QString>("told");
  QTest::newRow("settings unreadable") << "settings"
                                       << "every setting takes its default";
  QTest::newRow("noname is a file") << "noname"
                                    << "noname";
}

// Told on the status row and in the history; the window starts as without the problem.
void WindowStartupTest::problemsOfTheStartAreToldWithoutABox() {
  QFETCH(QString, problem);
  QFETCH(QString, told);
  WorkingFolder folder;
  // A directory under the settings file's name exists but cannot be read as a file, which makes
  // the settings unreadable without changing any permissions.
  if (problem == "settings") fs::create_directory(folder.Path() / "Skyecholog.ini");
  // An ordinary file under this name keeps the unnamed table's folder from being created.
  if (problem == "noname") folder.Write("noname", "");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  QCOMPARE(boxes.Texts(), QStringList());
  const QString status = Control<QLabel>(*window, "Label_message")->text();
  // The notice follows the table's name on the status row, so the name is still readable there.
  QVERIFY2(status.startsWith("noname - ") && status.contains(told), qPrintable(status));
  std::ifstream history(folder.Path() / "Skyecholog.hst");
  std::stringstream lines;
  lines << history.rdbuf();
  const std::string text = Cp1251ToUtf8(lines.str());
  QVERIFY2(text.find("Запуск - ") != std::string::npos &&
               text.find("Предупреждение - ") != std::string::npos &&
               text.find(told.toStdString()) != std::string::npos,
           text.c_str());
  QCOMPARE(window->SampleRate(), 44100);
  // The snapshot shows that the start ran to its end, unlike the start with a value that is no
  // integer, where none is taken.
  QVERIFY(window->HasSavedSnapshot());
}

void WindowStartupTest::screenReadersAreToldTheWindowIsAWindow() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // Asks Qt's accessibility layer directly, so no screen reader has to be running.
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window.get());
  // A failed QVERIFY returns from the test, so the pointer is not used below when it is null.
  QVERIFY(top);
  QCOMPARE(top->role(), QAccessible::Window);
  QCOMPARE(top->text(QAccessible::Name), QString("Skyecholog"));
  QVERIFY(top->childCount() > 0);
}

// Only a first start, with no settings file, chooses the oscillogram.
void WindowStartupTest::aSettingsFileWithoutAViewModeChoosesNone() {
  WorkingFolder folder;
  // What counts is that the file exists and has no WaveViewMode; the AutoLevel line plays no part
  // in the checks.
  folder.Write("Skyecholog.ini", "[Record_Options]\nAutoLevel=Off\n");
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  const MenuItems a(*window);
  QVERIFY(!a("Осциллограмма")->isChecked() && !a("Спектрограмма")->isChecked() &&
          !a("Cпектр")->isChecked());
  QCOMPARE(window->Wave().Mode(), ViewMode::kNone);
}

}  // namespace sky::test

// The macro defines main, so this file and the settings tests have to be built as separate
// programs.
QTEST_MAIN(sky::test::WindowStartupTest)
#include "window_startup_test.moc"
