// Choosing `record`'s input: a sound file, standard input or a sound card from --input, opened
// at the settings' rate, with the tone detector's options checked against the input's rate.
// Each step says what is wrong on standard error and gives the exit status it ends with.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "cli/record_arguments.h"
#include "platform/recording_input.h"
#include "recording/tone_options.h"
#include "shell/settings.h"

namespace sky {

// Empty while the recording can go on; otherwise the exit status the command ends with.
using RecordRefusal = std::optional<int>;

// Main thread: "-" is standard input, "default" and "device:NAME" a sound card, anything else a
// file (a folder is refused here: the sound-file reader would only say it knows no format).
RecordRefusal ChooseRecordInput(const std::string& text, RecordingInputChoice& choice);

// A sound card, and a file or standard input at its own pace (--realtime), record in real time.
bool RecordsInRealTime(const RecordingInputChoice& choice, bool realtimeOption);

struct OpenedRecordInput {
  std::unique_ptr<RecordingInput> input;
  std::optional<ToneOptions> tone;  // with the tone detector
};

// Main thread: opens the chosen input. onEnded runs on the input's thread once a file or
// standard input has ended.
RecordRefusal OpenRecordInput(const RecordingInputChoice& choice, const std::string& inputText,
                              const Settings& settings, bool realTime,
                              std::function<void()> onEnded, OpenedRecordInput& opened);

}  // namespace sky
