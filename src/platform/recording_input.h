// The input a recording reads, named by one argument: "default" or "device:NAME" (a sound card
// input), "file:PATH" (any sound file libsndfile reads) or "stdin" (raw 8-bit unsigned mono).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/qt_wave_input.h"
#include "recording/producer_wave_input.h"
#include "recording/sample_source.h"
#include "recording/wave_input.h"

namespace sky {

struct RecordingInputChoice {
  enum class Kind { kDevice, kFile, kStdin };
  Kind kind = Kind::kDevice;
  std::string name;  // the device ("default" for the default input) or the file path
  // A device's transfers, in milliseconds of audio (see QtWaveInput).
  int blockMilliseconds = kHeadlessBlockMilliseconds;
};

// False, with a message, for text that names none of the inputs above.
bool ParseRecordingInput(std::string_view text, RecordingInputChoice* choice, std::string* error);

class RecordingInput {
 public:
  virtual ~RecordingInput() = default;
  // Main thread. sampleRate is the configured rate (11025, 22050 or 44100); a file at one of
  // these rates keeps its own. pacing applies to file and stdin input. onEnded runs on the
  // input's own thread when a file or stdin has been read to its end and the last buffer was
  // taken; it must not stop the session itself (the stop waits for that thread), only tell the
  // main thread. Null, with a message, when the file cannot be read.
  static std::unique_ptr<RecordingInput> Create(const RecordingInputChoice& choice, int sampleRate,
                                                InputPacing pacing, std::function<void()> onEnded,
                                                std::string* error);

  virtual WaveInput& Input() = 0;
  // The samples of a file or stdin, for reading them on one thread as fast as they come
  // (instead of through Input()); null for a device.
  virtual SampleSource* Stream() = 0;
  // The rate to record at.
  virtual int SampleRate() const = 0;
  // Any thread: for a file or stdin whose end has been read, its length in samples (the last
  // buffer is then filled up with silence); nothing for a device or before the end.
  virtual std::optional<uint64_t> StreamLength() const = 0;
  // The length of a sound file in seconds; 0 for a device, stdin or an unknown length.
  virtual double DurationSeconds() const { return 0; }
  // Why the device refused to open, after a failed start; empty for file and stdin input.
  virtual std::string OpenError() const = 0;
};

}  // namespace sky
