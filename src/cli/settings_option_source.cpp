/*
 * Copies the settings into the one options value the recorder reads, turning the single filter
 * level into three separate flags.
 */
#include "cli/settings_option_source.h"

namespace sky {

RecordingOptions RecordingOptionsFromSettings(const Settings& settings) {
  RecordingOptions options;
  options.filter = settings.typeFilter;
  options.pulse.pulseFilterChecked = settings.filter;
  // Level 2 sets only mediumChecked; a level outside 1 to 3 leaves all three flags false, whatever
  // pulseFilterChecked says.
  options.pulse.softChecked = settings.filterLevel == 1;
  options.pulse.mediumChecked = settings.filterLevel == 2;
  options.pulse.hardChecked = settings.filterLevel == 3;
  options.stopAfter = settings.timeStop;
  options.longSignal = {settings.ignoreLongSignal, settings.timeIgnore};
  options.noSaveFiles = settings.noSaveFiles;
  options.autoLevel = {settings.autoLevel, settings.autoLevelShift};
  const DetectorSettings& d = settings.detector;
  options.toneDetector = d.kind == DetectorKind::kTone;
  options.tone = {d.toneHz, d.thresholdDb, d.dopplerHz, d.minEchoSeconds};
  return options;
}

}  // namespace sky
