// The recording options as one value: everything the recorder and the level polls read from the
// option controls, in one plain struct that a front end publishes whole (PublishedOptions).
// New options go here as plain fields; the struct must stay trivially copyable.
#pragma once

#include <optional>
#include <type_traits>

#include "recording/filter_choice.h"
#include "recording/level_monitor_meter.h"
#include "recording/recorder_options.h"
#include "recording/tone_options.h"

namespace sky {

struct RecordingOptions {
  // The checked item of the filter group; none when no item of the group is checked.
  std::optional<FilterChoice> filter = FilterChoice::kNone;
  PulseControls pulse;
  int stopAfter = 2;  // whole buffers, 1..4
  LongSignalControls longSignal;
  bool noSaveFiles = false;  // "Не сохранять аудио файлы"
  AutoLevelOptions autoLevel;
  // The detector, taken when a recording starts: the tone detector with its options, or (when
  // off) the amplitude trigger.
  bool toneDetector = false;
  ToneOptions tone;

  bool operator==(const RecordingOptions&) const = default;
};

// Default options but for the automatic level (fixed options of a test or a benchmark).
inline RecordingOptions WithAutoLevel(AutoLevelOptions autoLevel) {
  RecordingOptions options;
  options.autoLevel = autoLevel;
  return options;
}

static_assert(std::is_trivially_copyable_v<RecordingOptions>,
              "PublishedOptions copies the options word by word");

}  // namespace sky
