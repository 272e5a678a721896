/*
 * Carries the program's options between a Settings value and the places that hold them. Loading
 * reads the controls first, lets the file overwrite what was read and applies the result; saving
 * and the snapshot start from the same reading. ApplySettings and ReadControls mirror each other,
 * so an option added to one needs its line in the other. Options kept outside the widgets go
 * through the std::function members, of which only the web server pair is tested for being empty.
 */
#include "ui/settings_binding.h"

#include "ui/actions.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"

namespace sky {
SettingsLoadResult LoadSettingsIntoControls(const std::filesystem::path& path,
                                            SettingsControls& controls) {
  // The present values go in first, so a field LoadSettings leaves untouched is applied back as it
  // was.
  Settings settings = ReadControls(controls);
  const SettingsLoadResult result = LoadSettings(path, settings);
  // An incomplete load applies nothing: controls and recording variables keep their values.
  if (result.complete) ApplySettings(settings, controls);
  return result;
}

void ApplySettings(const Settings& s, SettingsControls& c) {
  RecordingPanel& panel = c.panel;
  MainActions& actions = c.actions;
  actions.ShowSampleRate(s.frequency);
  // Checking the menu item runs no handler, so the rate itself has to be set separately.
  c.setSampleRate(s.frequency);
  actions.ShowFilter(s.typeFilter);
  panel.ShowPulseFilter(s.filter, s.filterLevel);
  panel.ShowAutoLevel(s.autoLevel, s.autoLevelShift);
  panel.ShowLongSignal(s.ignoreLongSignal, s.timeIgnore);
  panel.ShowStopAfter(s.timeStop);
  panel.ShowNoSaveFiles(s.noSaveFiles);
  c.setTriggerLevel(s.triggerLevel);
  actions.ShowChartAutoUpdate(s.autoFillChart);
  actions.ShowChartMarks(s.markerVisible);
  c.showMarks(s.markerVisible);
  actions.ShowFillMode(s.enableFillWave);
  c.setFillMode(s.enableFillWave);
  // With kNone no handler runs and the present view mode stays.
  if (s.waveViewMode != ViewMode::kNone) c.runViewHandler(s.waveViewMode);
  c.signalView.ShowContrastPosition(s.contrastOfSpectrogramma);
  c.setContrast(s.contrastOfSpectrogramma);
  panel.ShowDeleteEventFiles(s.deleteEventFiles);
  panel.ShowAutoSave(s.autoSave, s.autoSavePeriod);
  panel.ShowShutdown({s.shutDownEnable, s.dayIndex, s.monthIndex, s.hourIndex});
  const DetectorSettings& d = s.detector;
  // The shortest echo has no control; the panel keeps it and hands it back through Tone().
  panel.SetDetector(d.kind == DetectorKind::kTone,
                    {d.toneHz, d.thresholdDb, d.dopplerHz, d.minEchoSeconds});
  actions.ShowWebPage(s.webServer.enabled);
  if (c.setWebServer) c.setWebServer(s.webServer);
}

Settings ReadControls(const SettingsControls& c) {
  const RecordingPanel& panel = c.panel;
  const MainActions& actions = c.actions;
  Settings s;
  // With no rate item checked, the rate in use is taken instead.
  s.frequency = actions.CheckedSampleRate().value_or(c.sampleRate());
  s.typeFilter = actions.CheckedFilter().value_or(FilterChoice::kNone);
  s.filter = panel.PulseOptions().pulseFilterChecked;
  s.filterLevel = panel.PulseStrength();
  const AutoLevelOptions autoLevel = panel.AutoLevel();
  s.autoLevel = autoLevel.on;
  s.autoLevelShift = autoLevel.shift;
  const LongSignalControls longSignal = panel.LongSignal();
  s.ignoreLongSignal = longSignal.ignoreLongChecked;
  s.timeIgnore = longSignal.limitSeconds;
  s.timeStop = panel.StopAfter();
  s.noSaveFiles = panel.NoSaveFiles();
  // Read from its owner, as the panel's control only covers 1..127.
  s.triggerLevel = c.triggerLevel();
  s.autoFillChart = actions.ChartAutoUpdate();
  s.markerVisible = actions.ChartMarks();
  s.enableFillWave = actions.FillMode();
  s.waveViewMode = actions.CheckedViewMode();
  s.contrastOfSpectrogramma = c.signalView.ContrastPosition();
  s.deleteEventFiles = panel.DeleteEventFiles();
  s.autoSave = panel.AutoSaveEnabled();
  s.autoSavePeriod = panel.AutoSavePeriod();
  const ShutdownSchedule shutdown = panel.Shutdown();
  s.shutDownEnable = shutdown.enabled;
  s.dayIndex = shutdown.dayIndex;
  s.monthIndex = shutdown.monthIndex;
  s.hourIndex = shutdown.hourIndex;
  const ToneOptions tone = panel.Tone();
  s.detector = {panel.ToneDetector() ? DetectorKind::kTone : DetectorKind::kAmplitude, tone.toneHz,
                tone.thresholdDb, tone.dopplerHz, tone.minSeconds};
  if (c.webServer) s.webServer = c.webServer();
  // Must follow the line above, which replaces the whole struct including the switch; the menu
  // item decides it.
  s.webServer.enabled = actions.WebPage();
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
