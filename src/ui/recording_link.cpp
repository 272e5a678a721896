#include "ui/recording_link.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include "common/mode_captions.h"
#include "eventlog/event_log.h"
#include "eventlog/history_log.h"
#include "recording/shared_state.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/recording_panel.h"
#include "ui/up_down.h"

namespace sky {

RecordingLink::RecordingLink(Parts parts) : parts_(std::move(parts)) {
  WatchOptionControls();
  PublishOptions();
}

RecordingOptions RecordingLink::OptionsOfControls() const {
  const RecordingPanel& panel = parts_.panel;
  RecordingOptions options;
  options.filter = parts_.actions.CheckedFilter();
  options.pulse = panel.PulseOptions();
  options.stopAfter = panel.StopAfter();
  options.longSignal = panel.LongSignal();
  options.noSaveFiles = panel.NoSaveFiles();
  options.autoLevel = {panel.AutoLevelCheckBox->isChecked(), panel.UpDown5->value()};
  options.toneDetector = panel.ToneDetector();
  options.tone = panel.Tone();
  return options;
}

void RecordingLink::PublishOptions() { parts_.options.Publish(OptionsOfControls()); }

void RecordingLink::WatchOptionControls() {
  RecordingPanel& p = parts_.panel;
  auto publish = [this] { PublishOptions(); };
  QObject::connect(&parts_.actions, &MainActions::filterChanged, &p, publish);
  for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
           p.shortsignalCheckBox, p.RadioButton1, p.RadioButton2, p.RadioButton3,
           p.AutoLevelCheckBox, p.longsignalCheckBox, p.NoSaveCheckBox}) {
    QObject::connect(box, &QAbstractButton::toggled, &p, publish);
  }
  for (UpDown* number : {p.UpDown5, p.UpDown2, p.UpDown1}) {
    QObject::connect(number, &QAbstractSlider::valueChanged, &p, publish);
  }
  QObject::connect(p.DetectorComboBox, &QComboBox::currentIndexChanged, &p, publish);
  for (QDoubleSpinBox* number : {p.ToneSpinBox, p.ToneThresholdSpinBox, p.DopplerSpinBox}) {
    QObject::connect(number, &QDoubleSpinBox::valueChanged, &p, publish);
  }
}

void RecordingLink::ShowLevel(uint32_t displayLevel) {
  if (TIndicator* dial = parts_.dial()) dial->SetLevel(static_cast<uint16_t>(displayLevel));
}

void RecordingLink::ShowRecorderMode(uint8_t recorderMode) {
  if (recorderMode == kWaiting) parts_.showMode(kModeWaiting, false);
  if (recorderMode == kRecording) parts_.showMode(kModeRecording, true);
}

void RecordingLink::ApplyAutoLevel(uint8_t triggerLevel) {
  // The spin control's handler moves the dial's compare hand and keeps TriggerLevel.
  parts_.panel.UpDown3->setValue(triggerLevel);
  if (TIndicator* dial = parts_.dial()) dial->SetCompareLevel(triggerLevel);
}

void RecordingLink::ReportLostAudio(double lostSeconds, double) {
  std::string error;
  if (!AppendLostAudioHistory(parts_.log.Identity().TableDir, parts_.clock.NowUtc(), lostSeconds,
                              &error)) {
    qWarning("history log: %s", error.c_str());
  }
}

}  // namespace sky
