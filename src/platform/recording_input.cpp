/*
 * Turns the text naming an input into a choice, and the choice into an object that supplies
 * samples for a recording. ParseRecordingInput fills the choice; Create checks the rate and builds
 * either a DeviceInput around the sound card or a StreamInput, which pairs a sample source with
 * the producer reading from it. A file is opened and checked within Create, while a device is
 * first touched when its Input() is opened, so its errors come later, through OpenError.
 */
#include "platform/recording_input.h"

#include <type_traits>

#include "common/sample_rate.h"
#include "platform/qt_wave_input.h"
#include "platform/sound_file_decoder.h"
#include "platform/stdin_sample_source.h"

namespace sky {

namespace {

class DeviceInput final : public RecordingInput {
 public:
  DeviceInput(const std::string& name, int blockMilliseconds, int rate)
      : input_(name, blockMilliseconds), rate_(rate) {}
  WaveInput& Input() override { return input_; }
  SampleSource* Stream() override { return nullptr; }
  int SampleRate() const override { return rate_; }
  std::string OpenError() const override { return input_.LastError(); }
  std::optional<uint64_t> StreamLength() const override { return std::nullopt; }

 private:
  QtWaveInput input_;
  int rate_;
};

// A sample source and the producer that feeds the buffers from it.
template <typename Source>
class StreamInput final : public RecordingInput {
 public:
  StreamInput(std::unique_ptr<Source> source, int rate, InputPacing pacing,
              std::function<void()> onEnded)
      : source_(std::move(source)), input_(*source_, pacing, std::move(onEnded)), rate_(rate) {}
  WaveInput& Input() override { return input_; }
  SampleSource* Stream() override { return source_.get(); }
  int SampleRate() const override { return rate_; }
  std::string OpenError() const override { return {}; }
  std::optional<uint64_t> StreamLength() const override { return input_.StreamLength(); }
  double DurationSeconds() const override {
    // The branch is chosen at compile time, so a Source without a DurationSeconds method still
    // compiles.
    if constexpr (std::is_same_v<Source, SoundFileDecoder>) {
      return source_->DurationSeconds();
    } else {
      return 0;
    }
  }

 private:
  // Declared before input_, which holds on to *source_: members are built in this order and
  // destroyed in reverse, so the source outlives its producer.
  std::unique_ptr<Source> source_;
  ProducerWaveInput input_;
  int rate_;
};

}  // namespace

bool ParseRecordingInput(std::string_view text, RecordingInputChoice* choice, std::string* error) {
  using Kind = RecordingInputChoice::Kind;
  // Matches a prefix and stores what follows: "file:a.wav" gives kFile and "a.wav". The assignment
  // replaces the whole choice, so blockMilliseconds returns to its default and a caller wanting
  // another value must set it after parsing.
  auto take = [&](std::string_view prefix, Kind kind) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    *choice = {kind, std::string(text.substr(prefix.size()))};
    return true;
  };
  if (text == "default") {
    *choice = {Kind::kDevice, "default"};
    return true;
  }
  if (text == "stdin") {
    *choice = {Kind::kStdin, {}};
    return true;
  }
  // A bare "device:" or "file:" matches its prefix but has an empty name, so it ends in the error
  // below with *choice already overwritten.
  if ((take("device:", Kind::kDevice) || take("file:", Kind::kFile)) && !choice->name.empty()) {
    return true;
  }
  *error =
      "unknown input '" + std::string(text) + "': give default, device:NAME, file:PATH or stdin";
  return false;
}

std::unique_ptr<RecordingInput> RecordingInput::Create(const RecordingInputChoice& choice,
                                                       int sampleRate, InputPacing pacing,
                                                       std::function<void()> onEnded,
                                                       std::string* error) {
  // Checked for every kind, even for a file that will keep its own rate.
  if (!IsSampleRate(sampleRate)) {
    *error = "the sample rate must be 11025, 22050 or 44100";
    return nullptr;
  }
  switch (choice.kind) {
    case RecordingInputChoice::Kind::kDevice:
      return std::make_unique<DeviceInput>(choice.name, choice.blockMilliseconds, sampleRate);
    case RecordingInputChoice::Kind::kStdin:
      return std::make_unique<StreamInput<StdinSampleSource>>(
          std::make_unique<StdinSampleSource>(), sampleRate, pacing, std::move(onEnded));
    case RecordingInputChoice::Kind::kFile: {
      auto decoder = std::make_unique<SoundFileDecoder>();
      if (!decoder->Open(choice.name, sampleRate, error)) return nullptr;
      // Read before the decoder is moved away. It can differ from sampleRate: with 11025 asked
      // for, a 22050 Hz file is recorded at 22050, while an 8000 Hz file is converted to 11025.
      const int rate = decoder->OutputRate();
      return std::make_unique<StreamInput<SoundFileDecoder>>(std::move(decoder), rate, pacing,
                                                             std::move(onEnded));
    }
  }
  return nullptr;
}

}  // namespace sky
