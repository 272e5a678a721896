/*
 * Turns the --input text into an open input in two steps: the text is sorted into a kind first,
 * and that kind is opened later, at the settings' rate and with the chosen pacing. A refusal
 * carries the exit status, 2 for options that are wrong and 1 for an input that can't be used.
 */
#include "cli/record_input.h"

#include <filesystem>
#include <string>

#include "cli/record_error.h"

namespace sky {

RecordRefusal ChooseRecordInput(const std::string& text, RecordingInputChoice& choice) {
  if (text == "-") {
    choice = {RecordingInputChoice::Kind::kStdin, {}};
    return std::nullopt;
  }
  if (text == "device:") {
    RecordError("--input device: needs a device name ('skyecholog-cli devices' lists them)");
    return 2;
  }
  // rfind from position 0 matches only at the start: "device:USB" is a sound card, while
  // "my-device:1" falls through to a file name.
  if (text == "default" || text.rfind("device:", 0) == 0) {
    if (std::string error; !ParseRecordingInput(text, &choice, &error)) {
      RecordError(error);
      return 2;
    }
    return std::nullopt;
  }
  choice = {RecordingInputChoice::Kind::kFile, text};
  // With an error_code the check doesn't throw; a path that can't be examined counts as no folder
  // and is left for the opening to judge.
  std::error_code folderError;
  if (std::filesystem::is_directory(text, folderError)) {
    RecordError(text + ": a folder, not a sound file");
    return 1;
  }
  return std::nullopt;
}

bool RecordsInRealTime(const RecordingInputChoice& choice, bool realtimeOption) {
  return choice.kind == RecordingInputChoice::Kind::kDevice || realtimeOption;
}

RecordRefusal OpenRecordInput(const RecordingInputChoice& choice, const std::string& inputText,
                              const Settings& settings, bool realTime,
                              std::function<void()> onEnded, OpenedRecordInput& opened) {
  std::string error;
  opened.input = RecordingInput::Create(
      choice, settings.frequency, realTime ? InputPacing::kRealTime : InputPacing::kAsFastAsTaken,
      std::move(onEnded), &error);
  if (!opened.input) {
    // A sound file's reasons name the file themselves.
    RecordError(choice.kind == RecordingInputChoice::Kind::kFile ? error
                                                                 : inputText + ": " + error);
    return 1;
  }
  // The tone options are checked against the rate the opened input reports, not the one asked for
  // above.
  const int rate = opened.input->SampleRate();
  if (settings.detector.kind == DetectorKind::kTone) {
    const DetectorSettings& d = settings.detector;
    opened.tone = ToneOptions{d.toneHz, d.thresholdDb, d.dopplerHz, d.minEchoSeconds};
    if (std::string toneError; !CheckToneOptions(*opened.tone, rate, &toneError)) {
      RecordError(toneError + " at " + std::to_string(rate) + " samples per second");
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace sky
