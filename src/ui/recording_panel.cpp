/*
 * Builds the recording controls at fixed pixel places and converts between them and the option
 * values the program uses. The constructor gives the widgets their starting state, then connects
 * the rules that enable dependent controls, and after them the signal that tells of a changed
 * recording option. The Show methods write the same widgets and let those rules run, while SetDown
 * and ShowTriggerLevel keep the program's own change from coming back as a user's. The three
 * push-down buttons form a group: pressing one lifts the others, and all may be up.
 */
#include "ui/recording_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "ui/pictures.h"
#include "ui/up_down.h"

namespace sky {
namespace {

constexpr int kRowHeight = 15;
constexpr int kEditWidth = 30;
constexpr int kUpDownWidth = 11;

QCheckBox* Box(QWidget* parent, const char* name, const QString& caption, int x, int y,
               const QString& hint = {}) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  if (!hint.isEmpty()) box->setToolTip(hint);
  box->adjustSize();
  // As wide as the caption needs in the current font, but held to the row height so that the rows
  // stay at their places.
  box->setGeometry(x, y, box->sizeHint().width(), kRowHeight);
  return box;
}

// The button has no caption, so the hint is also its accessible name. Radio buttons with the same
// parent exclude each other in Qt, which makes the three on the panel one choice.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& hint, int x) {
  auto* radio = new QRadioButton(parent);
  radio->setObjectName(name);
  radio->setToolTip(hint);
  radio->setAccessibleName(hint);
  radio->setGeometry(x, 2, 17, kRowHeight);
  radio->setEnabled(false);
  return radio;
}

// A read-only number set by the up-down right beside it.
UpDown* NumberWithUpDown(QWidget* parent, const char* editName, const char* upDownName,
                         const QString& accessibleName, int x, int y, int minimum, int maximum,
                         int step, int position, QLineEdit*& edit) {
  // edit is an output: the caller's pointer is set here, while the up-down is returned. With x =
  // 180 the edit covers 180 to 209 and the up-down starts at 210.
  edit = new QLineEdit(parent);
  edit->setObjectName(editName);
  edit->setAccessibleName(accessibleName);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  edit->setGeometry(x, y, kEditWidth, kRowHeight);
  auto* upDown = new UpDown(Qt::Vertical, minimum, maximum, step, parent);
  upDown->setObjectName(upDownName);
  upDown->setAccessibleName(accessibleName);
  upDown->setGeometry(x + kEditWidth, y, kUpDownWidth, kRowHeight);
  upDown->setValue(position);
  upDown->SetBuddy(edit);
  return upDown;
}

// The highest tone every sample rate of the window accepts (400 Hz below half of 11025).
constexpr double kMaxWindowToneHz = 5100;
// The detector's row ends where the push-down buttons begin.
constexpr int kDetectorRowTop = 74;
// 74 + 14 = 88, the y at which SpeedButton places its buttons.
constexpr int kDetectorRowHeight = 14;

QDoubleSpinBox* DetectorNumber(QWidget* parent, const char* name, const QString& accessibleName,
                               double minimum, double maximum, int decimals, double value, int x,
                               int width) {
  auto* number = new QDoubleSpinBox(parent);
  number->setObjectName(name);
  number->setAccessibleName(accessibleName);
  number->setToolTip(accessibleName);
  // Range and decimals come before the value: a new QDoubleSpinBox allows only 0 to 99.99 and
  // would cut a tone in the hundreds down to that.
  number->setRange(minimum, maximum);
  number->setDecimals(decimals);
  number->setValue(value);
  number->setButtonSymbols(QAbstractSpinBox::NoButtons);
  number->setAlignment(Qt::AlignRight);
  number->setGeometry(x, kDetectorRowTop, width, kDetectorRowHeight);
  // DetectorComboBoxChange enables the number when the tone detector is chosen.
  number->setEnabled(false);
  return number;
}

QComboBox* List(QWidget* parent, const char* name, const QString& description, int x, int width,
                const QStringList& entries, bool typed) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setAccessibleDescription(description);
  list->setEditable(typed);
  // Typed text must not become a new entry: the entries' indexes are what Shutdown returns.
  if (typed) list->setInsertPolicy(QComboBox::NoInsert);
  list->addItems(entries);
  list->setMaxVisibleItems(12);
  list->setGeometry(x, 56, width, 18);
  // ShutDownCheckBoxClick enables the lists.
  list->setEnabled(false);
  return list;
}

}  // namespace

// Each control gets the panel as its Qt parent and is deleted with it. Starting values are set
// before optionsChanged is connected, so building the panel announces no change.
RecordingPanel::RecordingPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("controlPanel");
  setAccessibleName("controlPanel");
  setAutoFillBackground(true);
  resize(406, 111);
  // The captions of the left column end where the design puts the next control; a condensed
  // face keeps them whole.
  QFont condensed = font();
  // Set before the controls are made, since Box, Unit and the labels measure their captions in the
  // panel's font as they are placed.
  condensed.setStretch(QFont::Condensed);
  setFont(condensed);

  shortsignalCheckBox = Box(this, "shortsignalCheckBox", "Фильтр импульсных помех", 4, 4);
  RadioButton1 = Radio(this, "RadioButton1", "мягкий", 172);
  RadioButton2 = Radio(this, "RadioButton2", "средний", 190);
  RadioButton3 = Radio(this, "RadioButton3", "жесткий", 208);
  // One strength is chosen from the start, even while the filter is off and the three are
  // disabled.
  RadioButton2->setChecked(true);

  AutoLevelCheckBox =
      Box(this, "AutoLevelCheckBox", "Авто-регулировка. уровня ", 4, 18, "Уровня включения записи");
  UpDown5 = NumberWithUpDown(this, "AutoLevelEdit", "UpDown5", "Авто-регулировка. уровня ", 180, 20,
                             -25, 15, 1, 0, AutoLevelEdit);
  // The check box starts unchecked and toggled reports only changes, so the matching disabled
  // state is set by hand. The same holds for the long signal and auto-save numbers below.
  AutoLevelEdit->setEnabled(false);
  UpDown5->setEnabled(false);

  longsignalCheckBox = Box(this, "longsignalCheckBox", "Игнор. сигн. длительн. более", 4, 36);
  UpDown2 = NumberWithUpDown(this, "LongSignalEdit", "UpDown2", "Игнор. сигн. длительн. более", 180,
                             36, 3, 600, 1, 3, LongSignalEdit);
  Unit("с", UpDown2);
  LongSignalEdit->setEnabled(false);
  UpDown2->setEnabled(false);

  StopRecTimeLabel = new QLabel("Останавливать запись через", this);
  StopRecTimeLabel->setObjectName("StopRecTimeLabel");
  StopRecTimeLabel->move(22, 52);
  StopRecTimeLabel->adjustSize();
  StopRecTimeLabel->resize(StopRecTimeLabel->width(), kRowHeight);
  // This number has no check box and stays enabled: 1 to 4 seconds, starting at 1.
  UpDown1 = NumberWithUpDown(this, "StopRecTimeEdit", "UpDown1", "Останавливать запись через", 180,
                             52, 1, 4, 1, 1, StopRecTimeEdit);
  Unit("с", UpDown1);

  NoSaveCheckBox = Box(this, "NoSaveCheckBox", "Не сохранять аудио файлы ", 4, 68,
                       "Аудио файл не сохраняется, но событие фиксируется в таблице");

  UpDown3 = new UpDown(Qt::Vertical, 1, 127, 2, this);
  UpDown3->setObjectName("UpDown3");
  UpDown3->setAccessibleName("Уровень вкл. записи");
  UpDown3->setToolTip("Уровень вкл. записи");
  UpDown3->setGeometry(238, 8, 7, 69);
  // valueChanged is connected only at the end of the constructor, so this starting level is not
  // reported as a user's edit.
  UpDown3->setValue(20);

  UpDown4 = new UpDown(Qt::Vertical, 1, 127, 1, this);
  UpDown4->setObjectName("UpDown4");
  UpDown4->setAccessibleName("UpDown4");
  UpDown4->setGeometry(365, 8, 7, 69);
  // No method here enables it; PlaceDial only keeps it above the dial.
  UpDown4->setEnabled(false);

  mixbutton = new QToolButton(this);
  mixbutton->setObjectName("mixbutton");
  mixbutton->setAccessibleName("Уровень записи");
  mixbutton->setToolTip("Уровень записи");
  mixbutton->setIcon(PictureIcon(Picture::Mixer, 11));
  mixbutton->setIconSize(QSize(11, 11));
  mixbutton->setGeometry(298, 62, 15, 15);

  DelEventFileCheckBox = Box(this, "DelEventFileCheckBox", "Удалять аудио файлы", 382, 6,
                             "При удалении события удаляется соответствующий ему аудио-файл");
  AutoSaveCheckBox = Box(this, "AutoSaveCheckBox", "Автосохранение через", 382, 20);
  // 5 to 60 minutes in steps of 5, starting at 30.
  UpDown6 = NumberWithUpDown(this, "AutoSaveEdit", "UpDown6", "Автосохранение через", 524, 20, 5,
                             60, 5, 30, AutoSaveEdit);
  Unit("мин.", UpDown6);
  AutoSaveEdit->setEnabled(false);
  UpDown6->setEnabled(false);
  ShutDownCheckBox = Box(this, "ShutDownCheckBox", "Выключить компьютер", 382, 36);

  QStringList days, hours;
  // Day 1 has index 0, and the list keeps 31 days whatever month is chosen.
  for (int d = 1; d <= 31; ++d) days << QString::number(d);
  // Two digits with a leading zero, so 7 shows as 07. Hours start at 0, so here the index is the
  // hour itself.
  for (int h = 0; h < 24; ++h) hours << QString("%1").arg(h, 2, 10, QChar('0'));
  const QStringList months = {"Января", "Февраля", "Марта",    "Апреля",  "Мая",    "Июня",
                              "Июля",   "Августа", "Сентября", "Октября", "Ноября", "Декабря"};
  DayComboBox = List(this, "DayComboBox", "День", 382, 42, days, true);
  MonthComboBox = List(this, "MonthComboBox", "Месяц", 426, 74, months, false);
  HourComboBox = List(this, "HourComboBox", "Час", 512, 40, hours, false);
  auto* at = new QLabel("в", this);
  at->setGeometry(501, 58, 10, kRowHeight);
  at->setAlignment(Qt::AlignCenter);
  auto* utc = new QLabel("ч. (UTC)", this);
  utc->move(555, 58);
  utc->adjustSize();

  recordSpeedButton =
      SpeedButton("recordSpeedButton", "Запись", 10, static_cast<int>(Picture::Record));
  stopSpeedButton = SpeedButton("stopSpeedButton", "Стоп", 206, static_cast<int>(Picture::Stop));
  PlaycontinueSpeedButton = SpeedButton("PlaycontinueSpeedButton", "Воспроизведение подряд", 402,
                                        static_cast<int>(Picture::PlayContinue));
  // Toggled, not clicked: assistive technology toggles a push-down button without a click.
  // The program moves the buttons only through SetDown, which tells nobody.
  connect(recordSpeedButton, &QToolButton::toggled, this,
          &RecordingPanel::recordSpeedButtonClicked);
  connect(stopSpeedButton, &QToolButton::toggled, this, &RecordingPanel::stopSpeedButtonClicked);
  connect(PlaycontinueSpeedButton, &QToolButton::toggled, this,
          &RecordingPanel::PlaycontinueSpeedButtonClicked);

  // The detector's row, under the table options: the wide window only.
  const ToneOptions tone;
  // The numbers of this row start from the defaults of ToneOptions, so the panel and the
  // recorder's option type agree before any settings are shown.
  DetectorComboBox = new QComboBox(this);
  DetectorComboBox->setObjectName("DetectorComboBox");
  DetectorComboBox->setAccessibleName("Детектор");
  // A list's name is its current entry; the description says what it chooses.
  DetectorComboBox->setAccessibleDescription("Детектор");
  DetectorComboBox->setToolTip(
      "Детектор: по уровню включения записи или тональный (эхо несущей, тон в Гц)");
  DetectorComboBox->addItems({"по уровню", "тональный"});
  DetectorComboBox->setGeometry(382, kDetectorRowTop, 78, kDetectorRowHeight);
  // The upper limit comes from the lowest rate: half of 11025 is 5512.5, less 400 is 5112.5, and
  // 5100 lies just below.
  ToneSpinBox = DetectorNumber(this, "ToneSpinBox", "Тон несущей, Гц", 200, kMaxWindowToneHz, 1,
                               tone.toneHz, 462, 46);
  ToneThresholdSpinBox =
      DetectorNumber(this, "ToneThresholdSpinBox", "Порог над шумом, дБ", kMinToneThresholdDb,
                     kMaxToneThresholdDb, 1, tone.thresholdDb, 516, 34);
  Unit("дБ", ToneThresholdSpinBox);
  DopplerSpinBox = DetectorNumber(this, "DopplerSpinBox", "Доплер ±, Гц", kMinDopplerHz,
                                  kMaxDopplerHz, 0, tone.dopplerHz, 566, 28);
  Unit("Гц", DopplerSpinBox);
  connect(DetectorComboBox, &QComboBox::currentIndexChanged, this,
          &RecordingPanel::DetectorComboBoxChange);
  // The list already stands at its first entry and sends no signal for it, so the rule is run once
  // by hand. It also gives UpDown3 its first explanation.
  DetectorComboBoxChange();

  // A check box set from code runs its rule too (the settings rely on that).
  connect(longsignalCheckBox, &QCheckBox::toggled, this, &RecordingPanel::longsignalCheckBoxClick);
  connect(shortsignalCheckBox, &QCheckBox::toggled, this,
          &RecordingPanel::shortsignalCheckBoxClick);
  connect(AutoLevelCheckBox, &QCheckBox::toggled, this, &RecordingPanel::AutoLevelCheckBoxClick);
  connect(AutoSaveCheckBox, &QCheckBox::toggled, this, &RecordingPanel::AutoSaveCheckBoxClick);
  connect(ShutDownCheckBox, &QCheckBox::toggled, this, &RecordingPanel::ShutDownCheckBoxClick);

  // What the recorder reads: every change is told, from code too, so that the published
  // options always match what the controls show.
  const auto changed = [this] { emit optionsChanged(); };
  // Only controls that feed the recorder's options are listed; auto-save, shutdown and file
  // deletion are read through their own getters. A new strength toggles two radio buttons, so
  // optionsChanged then comes twice, and the last one finds the final state.
  for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
           shortsignalCheckBox, RadioButton1, RadioButton2, RadioButton3, AutoLevelCheckBox,
           longsignalCheckBox, NoSaveCheckBox}) {
    connect(box, &QAbstractButton::toggled, this, changed);
  }
  // UpDown3 is left out because the trigger level travels by triggerLevelEdited, and UpDown6
  // because the auto-save period is no recorder option.
  for (UpDown* number : {UpDown5, UpDown2, UpDown1}) {
    connect(number, &QAbstractSlider::valueChanged, this, changed);
  }
  connect(DetectorComboBox, &QComboBox::currentIndexChanged, this, changed);
  for (QDoubleSpinBox* number : {ToneSpinBox, ToneThresholdSpinBox, DopplerSpinBox}) {
    connect(number, &QDoubleSpinBox::valueChanged, this, changed);
  }
  connect(AutoSaveCheckBox, &QCheckBox::toggled, this, &RecordingPanel::autoSaveToggled);
  connect(UpDown3, &QAbstractSlider::valueChanged, this, [this](int level) {
    // ShowTriggerLevel sets the flag around its own change, so only a change from elsewhere is
    // passed on as an edit.
    if (!showingLevel_) emit triggerLevelEdited(level);
  });
  connect(mixbutton, &QToolButton::clicked, this, &RecordingPanel::mixerChosen);
}

QLabel* RecordingPanel::Unit(const QString& text, QWidget* after) {
  auto* label = new QLabel(text, this);
  // QRect's right() is the last pixel inside, so + 3 leaves a gap of two. An up-down at 210 that
  // is 11 wide ends at 220, and its unit starts at 223.
  label->move(after->geometry().right() + 3, after->y());
  label->adjustSize();
  label->resize(label->width(), kRowHeight);
  return label;
}

// picture is a Picture value passed as int. The button stays down when pressed, and its press
// lifts the other two through PressedInGroup.
QToolButton* RecordingPanel::SpeedButton(const char* name, const QString& accessibleName, int x,
                                         int picture) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setAccessibleName(accessibleName);
  button->setCheckable(true);
  button->setIcon(PictureIcon(static_cast<Picture>(picture), 11));
  button->setIconSize(QSize(11, 11));
  // Callers pass x as 10, 206 and 402: each button is 190 wide, with 6 pixels between neighbours.
  button->setGeometry(x, 88, 190, 13);
  // A button that is down looks pressed in: dark and sunken, not a shade off the raised one.
  button->setStyleSheet(
      "QToolButton { background-color: #e0e0e0; border: 1px solid #808080; border-radius: 2px; }"
      "QToolButton:hover { background-color: #ececec; }"
      "QToolButton:checked { background-color: #707070; border: 1px solid #202020;"
      " border-top-color: #000000; border-left-color: #000000; }");
  // Connected before the constructor passes toggled on to the window. Qt calls slots in the order
  // of connection, so the other buttons are already up when the window hears of the press.
  connect(button, &QToolButton::toggled, this, [this, button](bool down) {
    if (down) PressedInGroup(button);
  });
  return button;
}

QToolButton* RecordingPanel::Button(PushButton button) const {
  switch (button) {
    case PushButton::kRecord:
      return recordSpeedButton;
    case PushButton::kStop:
      return stopSpeedButton;
    case PushButton::kPlayContinue:
      return PlaycontinueSpeedButton;
  }
  // Only a value outside the enumeration gets here; the callers use the pointer unchecked, so it
  // must not be null.
  return recordSpeedButton;
}

bool RecordingPanel::IsDown(PushButton button) const { return Button(button)->isChecked(); }

void RecordingPanel::SetDown(PushButton button, bool down) {
  QToolButton* b = Button(button);
  // The blocker silences toggled, and with it the slot that lifts the other buttons. That is why
  // PressedInGroup is called directly below.
  const QSignalBlocker quiet(b);
  b->setChecked(down);
  if (down) PressedInGroup(b);
}

// Unlike SetDown this lets toggled out, so the window reacts as to a user's press. A button
// already in the wanted state sends nothing.
void RecordingPanel::Toggle(PushButton button, bool down) { Button(button)->setChecked(down); }

void RecordingPanel::PressedInGroup(QToolButton* pressed) {
  for (QToolButton* other : {recordSpeedButton, stopSpeedButton, PlaycontinueSpeedButton}) {
    if (other == pressed || !other) continue;
    // The others come up silently: the window is told of the pressed button only, not of those it
    // lifted.
    const QSignalBlocker quiet(other);
    other->setChecked(false);
  }
}

void RecordingPanel::PlaceDial(QWidget* dial) {
  // The panel becomes the dial's owner. setParent hides a widget and puts it on top of its new
  // siblings, hence the show and the two raises that follow.
  dial->setParent(this);
  dial->move(DialPlace());
  dial->show();
  // The mixer button and the disabled up-down lie over the dial's edges.
  UpDown4->raise();
  mixbutton->raise();
}

// Just right of the trigger level's up-down: 238 + 7 + 1 = 246.
QPoint RecordingPanel::DialPlace() const { return {UpDown3->x() + UpDown3->width() + 1, 7}; }

void RecordingPanel::ShowWideControls(bool show) {
  // The panel starts 406 pixels wide, so controls that begin at 382 or 402 would show a cut-off
  // strip at its edge if they were not hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{
           DelEventFileCheckBox, AutoSaveCheckBox, ShutDownCheckBox, DayComboBox, MonthComboBox,
           PlaycontinueSpeedButton, DetectorComboBox, ToneSpinBox, ToneThresholdSpinBox,
           DopplerSpinBox}) {
    w->setVisible(show);
  }
}

// The raw states: the radio buttons are reported even while the filter is off.
PulseControls RecordingPanel::PulseOptions() const {
  return {shortsignalCheckBox->isChecked(), RadioButton1->isChecked(), RadioButton2->isChecked(),
          RadioButton3->isChecked()};
}

LongSignalControls RecordingPanel::LongSignal() const {
  return {longsignalCheckBox->isChecked(), UpDown2->value()};
}

int RecordingPanel::PulseStrength() const {
  // 1 is soft, 3 is hard and anything else is 2, the same mapping that ShowPulseFilter uses in the
  // other direction.
  return RadioButton1->isChecked() ? 1 : RadioButton3->isChecked() ? 3 : 2;
}

AutoLevelOptions RecordingPanel::AutoLevel() const {
  return {AutoLevelCheckBox->isChecked(), UpDown5->value()};
}

int RecordingPanel::StopAfter() const { return UpDown1->value(); }

bool RecordingPanel::NoSaveFiles() const { return NoSaveCheckBox->isChecked(); }

// Entry 1 of the list is the tone detector and entry 0 the level detector; SetDetector relies on
// the same order.
bool RecordingPanel::ToneDetector() const { return DetectorComboBox->currentIndex() == 1; }

ToneOptions RecordingPanel::Tone() const {
  // The shortest echo has no control of its own: SetDetector keeps it in minEchoSeconds_, and it
  // is handed on from there.
  return {ToneSpinBox->value(), ToneThresholdSpinBox->value(), DopplerSpinBox->value(),
          minEchoSeconds_};
}

bool RecordingPanel::DeleteEventFiles() const { return DelEventFileCheckBox->isChecked(); }

bool RecordingPanel::AutoSaveEnabled() const { return AutoSaveCheckBox->isChecked(); }

int RecordingPanel::AutoSavePeriod() const { return UpDown6->value(); }

ShutdownSchedule RecordingPanel::Shutdown() const {
  // Positions in the lists, not calendar numbers, except for the hour: 1 March at 05 gives 0, 2
  // and 5. A list with nothing chosen gives -1.
  return {ShutDownCheckBox->isChecked(), DayComboBox->currentIndex(), MonthComboBox->currentIndex(),
          HourComboBox->currentIndex()};
}

// A strength other than 1 or 3 selects the middle button, so 0 or 7 reads back as 2 from
// PulseStrength.
void RecordingPanel::ShowPulseFilter(bool on, int strength) {
  shortsignalCheckBox->setChecked(on);
  (strength == 1 ? RadioButton1 : strength == 3 ? RadioButton3 : RadioButton2)->setChecked(true);
}

void RecordingPanel::ShowAutoLevel(bool on, int shift) {
  // If this changes the box, its toggled signal enables or disables the number; the value is shown
  // in either case.
  AutoLevelCheckBox->setChecked(on);
  ShowNumber(UpDown5, shift);
}

void RecordingPanel::ShowLongSignal(bool on, int seconds) {
  longsignalCheckBox->setChecked(on);
  ShowNumber(UpDown2, seconds);
}

void RecordingPanel::ShowStopAfter(int seconds) { ShowNumber(UpDown1, seconds); }

void RecordingPanel::ShowNoSaveFiles(bool on) { NoSaveCheckBox->setChecked(on); }

void RecordingPanel::ShowDeleteEventFiles(bool on) { DelEventFileCheckBox->setChecked(on); }

void RecordingPanel::ShowAutoSave(bool on, int minutes) {
  AutoSaveCheckBox->setChecked(on);
  ShowNumber(UpDown6, minutes);
}

// The lists are set even when the shutdown is off, so the chosen time is there once the box is
// checked.
void RecordingPanel::ShowShutdown(const ShutdownSchedule& schedule) {
  ShutDownCheckBox->setChecked(schedule.enabled);
  ShowShutdownTime(schedule.dayIndex, schedule.monthIndex, schedule.hourIndex);
}

void RecordingPanel::ShowShutdownTime(int dayIndex, int monthIndex, int hourIndex) {
  DayComboBox->setCurrentIndex(dayIndex);
  MonthComboBox->setCurrentIndex(monthIndex);
  HourComboBox->setCurrentIndex(hourIndex);
}

int RecordingPanel::TriggerLevel() const { return UpDown3->value(); }

void RecordingPanel::ShowTriggerLevel(int level) {
  // A flag instead of a signal blocker: only triggerLevelEdited is held back, while other
  // listeners to valueChanged still hear of the new level. setValue calls them before it returns,
  // so the flag covers them all.
  showingLevel_ = true;
  UpDown3->setValue(level);
  showingLevel_ = false;
}

void RecordingPanel::ShowNumber(UpDown* upDown, int value) {
  // The text first: a value the position cannot take still shows as given.
  if (upDown->Buddy()) upDown->Buddy()->setText(QString::number(value));
  // Getters such as LongSignal and AutoSavePeriod read this position, not the text.
  upDown->setValue(value);
}

void RecordingPanel::SetDetector(bool tone, const ToneOptions& options) {
  ToneSpinBox->setValue(options.toneHz);
  ToneThresholdSpinBox->setValue(options.thresholdDb);
  DopplerSpinBox->setValue(options.dopplerHz);
  minEchoSeconds_ = options.minSeconds;
  // The switch comes last, so options read on a change to the tone detector already hold the new
  // numbers.
  DetectorComboBox->setCurrentIndex(tone ? 1 : 0);
}

// Only the three tone numbers are enabled or disabled. The trigger level stays usable with either
// detector, and its tooltip and description say whether it matters.
void RecordingPanel::DetectorComboBoxChange() {
  const bool tone = ToneDetector();
  for (QDoubleSpinBox* number : {ToneSpinBox, ToneThresholdSpinBox, DopplerSpinBox}) {
    number->setEnabled(tone);
  }
  // The trigger level starts a recording only for the amplitude detector.
  const QString meaning = tone ? "Уровень вкл. записи: тональным детектором не используется"
                               : "Уровень вкл. записи: запись начинается, когда сигнал выше";
  for (QWidget* level : std::initializer_list<QWidget*>{UpDown3, AutoLevelCheckBox}) {
    level->setAccessibleDescription(meaning);
  }
  UpDown3->setToolTip(meaning);
}

void RecordingPanel::longsignalCheckBoxClick() {
  // The box's state is read afresh, so repeated calls are harmless; a disabled number keeps its
  // value.
  const bool on = longsignalCheckBox->isChecked();
  LongSignalEdit->setEnabled(on);
  UpDown2->setEnabled(on);
}

void RecordingPanel::shortsignalCheckBoxClick() {
  // This flips the buttons instead of reading the box. It stays in step because they start
  // disabled with the box unchecked and toggled comes only on a real change: on enables them, off
  // disables them. An extra call would leave them reversed.
  for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) r->setEnabled(!r->isEnabled());
}

void RecordingPanel::AutoLevelCheckBoxClick() {
  const bool on = AutoLevelCheckBox->isChecked();
  AutoLevelEdit->setEnabled(on);
  UpDown5->setEnabled(on);
}

void RecordingPanel::AutoSaveCheckBoxClick() {
  const bool on = AutoSaveCheckBox->isChecked();
  AutoSaveEdit->setEnabled(on);
  UpDown6->setEnabled(on);
}

void RecordingPanel::ShutDownCheckBoxClick() {
  const bool on = ShutDownCheckBox->isChecked();
  // Disabling keeps the chosen day, month and hour, and Shutdown still returns them next to the
  // unchecked state.
  for (QComboBox* list : {DayComboBox, MonthComboBox, HourComboBox}) list->setEnabled(on);
}

}  // namespace sky
