#include "cli/settings_option_source.h"

namespace sky::cli {

FilterMenuState SettingsOptionSource::ReadFilterChoice() {
  FilterMenuState state;
  state.noFilterChecked = settings_.typeFilter != 1 && settings_.typeFilter != 2;
  state.bandPassChecked = settings_.typeFilter == 1;
  state.reject50HzChecked = settings_.typeFilter == 2;
  return state;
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

}  // namespace sky::cli
