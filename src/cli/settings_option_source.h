// The recording options of the headless recorder: the settings (with the command line's
// overrides) as the one value that the recorder reads. Nothing changes them while recording.
#pragma once

#include "recording/recording_options.h"
#include "shell/settings.h"

namespace sky {

RecordingOptions RecordingOptionsFromSettings(const Settings& settings);

}  // namespace sky
