#include "ui/settings_binding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/actions.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "ui/up_down.h"

namespace sky {
namespace {

// An edit and its spin button: the text first, then the position.
void SetNumber(UpDown* upDown, int value) {
  if (upDown->Buddy()) upDown->Buddy()->setText(QString::number(value));
  upDown->setValue(value);
}

}  // namespace

SettingsLoadResult LoadSettingsIntoControls(const std::filesystem::path& path,
                                            SettingsControls& controls) {
  Settings settings = ReadControls(controls);
  const SettingsLoadResult result = LoadSettings(path, settings);
  if (result.complete) ApplySettings(settings, controls);
  return result;
}

void ApplySettings(const Settings& s, SettingsControls& c) {
  RecordingPanel& panel = c.panel;
  MainActions& actions = c.actions;
  actions.ShowSampleRate(s.frequency);
  c.setSampleRate(s.frequency);
  actions.ShowFilter(s.typeFilter);
  panel.shortsignalCheckBox->setChecked(s.filter);
  (s.filterLevel == 1   ? panel.RadioButton1
   : s.filterLevel == 3 ? panel.RadioButton3
                        : panel.RadioButton2)
      ->setChecked(true);
  panel.AutoLevelCheckBox->setChecked(s.autoLevel);
  SetNumber(panel.UpDown5, s.autoLevelShift);
  panel.longsignalCheckBox->setChecked(s.ignoreLongSignal);
  SetNumber(panel.UpDown2, s.timeIgnore);
  SetNumber(panel.UpDown1, s.timeStop);
  panel.NoSaveCheckBox->setChecked(s.noSaveFiles);
  c.setTriggerLevel(s.triggerLevel);
  actions.ShowChartAutoUpdate(s.autoFillChart);
  actions.ShowChartMarks(s.markerVisible);
  c.showMarks(s.markerVisible);
  actions.ShowFillMode(s.enableFillWave);
  c.setFillMode(s.enableFillWave);
  if (s.waveViewMode != ViewMode::kNone) c.runViewHandler(s.waveViewMode);
  c.signalView.ShowContrastPosition(s.contrastOfSpectrogramma);
  c.setContrast(s.contrastOfSpectrogramma);
  panel.DelEventFileCheckBox->setChecked(s.deleteEventFiles);
  panel.AutoSaveCheckBox->setChecked(s.autoSave);
  SetNumber(panel.UpDown6, s.autoSavePeriod);
  panel.ShutDownCheckBox->setChecked(s.shutDownEnable);
  panel.DayComboBox->setCurrentIndex(s.dayIndex);
  panel.MonthComboBox->setCurrentIndex(s.monthIndex);
  panel.HourComboBox->setCurrentIndex(s.hourIndex);
  const DetectorSettings& d = s.detector;
  panel.SetDetector(d.kind == DetectorKind::kTone,
                    {d.toneHz, d.thresholdDb, d.dopplerHz, d.minEchoSeconds});
}

Settings ReadControls(const SettingsControls& c) {
  const RecordingPanel& panel = c.panel;
  const MainActions& actions = c.actions;
  Settings s;
  s.frequency = actions.CheckedSampleRate().value_or(c.sampleRate());
  s.typeFilter = actions.CheckedFilter().value_or(FilterChoice::kNone);
  s.filter = panel.shortsignalCheckBox->isChecked();
  s.filterLevel = panel.RadioButton1->isChecked() ? 1 : panel.RadioButton3->isChecked() ? 3 : 2;
  s.autoLevel = panel.AutoLevelCheckBox->isChecked();
  s.autoLevelShift = panel.UpDown5->value();
  s.ignoreLongSignal = panel.longsignalCheckBox->isChecked();
  s.timeIgnore = panel.UpDown2->value();
  s.timeStop = panel.UpDown1->value();
  s.noSaveFiles = panel.NoSaveCheckBox->isChecked();
  s.triggerLevel = c.triggerLevel();
  s.autoFillChart = actions.ChartAutoUpdate();
  s.markerVisible = actions.ChartMarks();
  s.enableFillWave = actions.FillMode();
  s.waveViewMode = actions.CheckedViewMode();
  s.contrastOfSpectrogramma = c.signalView.ContrastPosition();
  s.deleteEventFiles = panel.DelEventFileCheckBox->isChecked();
  s.autoSave = panel.AutoSaveCheckBox->isChecked();
  s.autoSavePeriod = panel.UpDown6->value();
  s.shutDownEnable = panel.ShutDownCheckBox->isChecked();
  s.dayIndex = panel.DayComboBox->currentIndex();
  s.monthIndex = panel.MonthComboBox->currentIndex();
  s.hourIndex = panel.HourComboBox->currentIndex();
  const ToneOptions tone = panel.Tone();
  s.detector = {panel.ToneDetector() ? DetectorKind::kTone : DetectorKind::kAmplitude, tone.toneHz,
                tone.thresholdDb, tone.dopplerHz, tone.minSeconds};
  return s;
}

bool SaveSettingsFromControls(const std::filesystem::path& path, const SettingsControls& controls,
                              std::string* error) {
  return SaveSettings(path, ReadControls(controls), error);
}

void TakeSnapshotOfControls(const SettingsControls& controls, SettingsSnapshot& snapshot) {
  Settings settings = ReadControls(controls);
  // The snapshot keeps the sample rate itself, whichever item shows it.
  settings.frequency = controls.sampleRate();
  TakeSettingsSnapshot(settings, snapshot);
}

}  // namespace sky
