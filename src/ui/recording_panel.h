// The control panel (controlPanel): the recording options, the trigger-level control beside the
// dial, the table and station options on its right, and the three push-down buttons. The panel
// keeps its controls' own rules (which control enables which, the button group); what a
// control does to the recording is the window's.
#pragma once

#include <QWidget>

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

  // The option reads of the recorder, from the controls as they stand. Main thread.
  PulseControls PulseOptions() const;
  LongSignalControls LongSignal() const;
  int StopAfter() const;
  bool NoSaveFiles() const;
  // The detector a recording takes at its start: true for the tone detector, with its options.
  bool ToneDetector() const;
  ToneOptions Tone() const;
  void SetDetector(bool tone, const ToneOptions& options);

  // Handlers of the controls' own rules.
  void longsignalCheckBoxClick();
  void shortsignalCheckBoxClick();
  void AutoLevelCheckBoxClick();
  void AutoSaveCheckBoxClick();
  void ShutDownCheckBoxClick();
  void DetectorComboBoxChange();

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

 signals:
  // A user's click (or assistive technology's toggle) on a push-down button; the group has
  // already released the others.
  void recordSpeedButtonClicked();
  void stopSpeedButtonClicked();
  void PlaycontinueSpeedButtonClicked();

 private:
  QToolButton* SpeedButton(const char* name, const QString& accessibleName, int x, int picture);
  void PressedInGroup(QToolButton* pressed);
  QLabel* Unit(const QString& text, QWidget* after);
  // Has no control; kept so that a loaded value goes back to the file and to the recording.
  double minEchoSeconds_ = ToneOptions{}.minSeconds;
};

}  // namespace sky
