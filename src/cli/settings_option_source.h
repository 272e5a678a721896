// The recorder's option reads answered from the settings (with the command line's overrides):
// the headless recorder has no controls, so the options stay as they were at the start.
#pragma once

#include "recording/recorder_options.h"
#include "shell/settings.h"

namespace sky {

class SettingsOptionSource final : public RecorderOptionSource {
 public:
  explicit SettingsOptionSource(const Settings& settings) : settings_(settings) {}
  // Capture worker; the settings do not change while recording.
  std::optional<FilterChoice> ReadFilterChoice() override;
  PulseControls ReadPulseOptions() override;
  int ReadStopAfter() override { return settings_.timeStop; }
  LongSignalControls ReadLongSignal() override;
  bool ReadSaveOption() override { return settings_.noSaveFiles; }

 private:
  const Settings settings_;
};

}  // namespace sky
