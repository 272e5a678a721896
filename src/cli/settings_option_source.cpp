#include "cli/settings_option_source.h"

namespace sky {

std::optional<FilterChoice> SettingsOptionSource::ReadFilterChoice() {
  return settings_.typeFilter;
}

PulseControls SettingsOptionSource::ReadPulseOptions() {
  PulseControls controls;
  controls.pulseFilterChecked = settings_.filter;
  controls.softChecked = settings_.filterLevel == 1;
  controls.mediumChecked = settings_.filterLevel == 2;
  controls.hardChecked = settings_.filterLevel == 3;
  return controls;
}

LongSignalControls SettingsOptionSource::ReadLongSignal() {
  return {settings_.ignoreLongSignal, settings_.timeIgnore};
}

}  // namespace sky
