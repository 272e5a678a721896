// The control panel (controlPanel): the recording options, the trigger-level control beside the
// dial, the table and station options on its right, and the three push-down buttons. The panel
// keeps its controls' own rules (which control enables which, the button group); what a
// control does to the recording is the window's.
#pragma once

#include <QWidget>

#include "eventlog/shutdown.h"
#include "recording/level_monitor_meter.h"
#include "recording/recorder_options.h"
#include "recording/tone_options.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace sky {

class UpDown;

class RecordingPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit RecordingPanel(QWidget* parent);

  // The dial goes right of UpDown3, at top 7.
  void PlaceDial(QWidget* dial);
  QPoint DialPlace() const;

  // Puts a push-down button down or up as the program, running no handler.
  void SetDown(QToolButton* button, bool down);

  // Shows or hides the controls that only a wide window has room for.
  void ShowWideControls(bool show);

  // The three push-down buttons, one of them down at most.
  enum class PushButton { kRecord, kStop, kPlayContinue };
  bool IsDown(PushButton button) const;
  // Puts a push-down button down or up as the program, running no handler.
  void SetDown(PushButton button, bool down);
  // Moves a push-down button as the user's toggle does: its signal follows when it moved.
  void Toggle(PushButton button, bool down);

  // The recording options as the controls show them. Main thread, as every call here.
  PulseControls PulseOptions() const;
  // The strength of the impulse filter: 1 soft, 2 medium, 3 hard.
  int PulseStrength() const;
  AutoLevelOptions AutoLevel() const;
  LongSignalControls LongSignal() const;
  int StopAfter() const;
  bool NoSaveFiles() const;
  // The detector a recording takes at its start: true for the tone detector, with its options.
  bool ToneDetector() const;
  ToneOptions Tone() const;
  // The table and station options.
  bool DeleteEventFiles() const;
  bool AutoSaveEnabled() const;
  int AutoSavePeriod() const;  // minutes
  ShutdownSchedule Shutdown() const;

  // The options shown, with the side effects a user's change has: the controls' own rules run
  // and optionsChanged or autoSaveToggled follow. A number outside its control's range is shown
  // as given in its edit while the control keeps the nearest position.
  void ShowPulseFilter(bool on, int strength);
  void ShowAutoLevel(bool on, int shift);
  void ShowLongSignal(bool on, int seconds);
  void ShowStopAfter(int seconds);
  void ShowNoSaveFiles(bool on);
  void SetDetector(bool tone, const ToneOptions& options);
  void ShowDeleteEventFiles(bool on);
  void ShowAutoSave(bool on, int minutes);
  void ShowShutdown(const ShutdownSchedule& schedule);
  // The shutdown's day, month and hour lists only.
  void ShowShutdownTime(int dayIndex, int monthIndex, int hourIndex);

  // The trigger-level control is a view of the level's owner: a level shown here is not told
  // back through triggerLevelEdited. The control's range is 1..127.
  int TriggerLevel() const;
  void ShowTriggerLevel(int level);

 signals:
  // A user's click (or assistive technology's toggle) on a push-down button; the group has
  // already released the others.
  void recordSpeedButtonClicked();
  void stopSpeedButtonClicked();
  void PlaycontinueSpeedButtonClicked();
  // A recording option changed, by the user or from code (what the recorder reads).
  void optionsChanged();
  // The auto-save check changed, by the user or from code.
  void autoSaveToggled();
  // The user moved the trigger-level control to level.
  void triggerLevelEdited(int level);
  // The mixer button was clicked.
  void mixerChosen();

 private:
  // Handlers of the controls' own rules.
  void longsignalCheckBoxClick();
  void shortsignalCheckBoxClick();
  void AutoLevelCheckBoxClick();
  void AutoSaveCheckBoxClick();
  void ShutDownCheckBoxClick();
  void DetectorComboBoxChange();

  QToolButton* Button(PushButton button) const;
  void ShowNumber(UpDown* upDown, int value);
  QToolButton* SpeedButton(const char* name, const QString& accessibleName, int x, int picture);
  void PressedInGroup(QToolButton* pressed);
  QLabel* Unit(const QString& text, QWidget* after);
  // Has no control; kept so that a loaded value goes back to the file and to the recording.
  double minEchoSeconds_ = ToneOptions{}.minSeconds;
  bool showingLevel_ = false;  // a level shown from its owner is not told as an edit

  QCheckBox* shortsignalCheckBox;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QCheckBox* AutoLevelCheckBox;
  QLineEdit* AutoLevelEdit;
  UpDown* UpDown5;
  QCheckBox* longsignalCheckBox;
  QLineEdit* LongSignalEdit;
  UpDown* UpDown2;
  QLabel* StopRecTimeLabel;
  QLineEdit* StopRecTimeEdit;
  UpDown* UpDown1;
  QCheckBox* NoSaveCheckBox;
  UpDown* UpDown3;
  UpDown* UpDown4;
  QToolButton* mixbutton;
  QCheckBox* DelEventFileCheckBox;
  QCheckBox* AutoSaveCheckBox;
  QLineEdit* AutoSaveEdit;
  UpDown* UpDown6;
  QCheckBox* ShutDownCheckBox;
  QComboBox* DayComboBox;
  QComboBox* MonthComboBox;
  QComboBox* HourComboBox;
  QToolButton* recordSpeedButton;
  QToolButton* stopSpeedButton;
  QToolButton* PlaycontinueSpeedButton;
  // The detector: amplitude (the trigger level) or tone, and the tone detector's options.
  QComboBox* DetectorComboBox;
  QDoubleSpinBox* ToneSpinBox;
  QDoubleSpinBox* ToneThresholdSpinBox;
  QDoubleSpinBox* DopplerSpinBox;
};

}  // namespace sky
