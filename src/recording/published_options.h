// The latest recording options, published by the front end and read by the recorder and the
// level polls without waiting for anyone: a sequence lock over the options' words. A reader never
// takes a lock or allocates; a read that overlaps a publication is simply taken again.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "recording/recorder_options.h"
#include "recording/recording_options.h"

namespace sky {

class PublishedOptions {
 public:
  explicit PublishedOptions(const RecordingOptions& initial = {});
  PublishedOptions(const PublishedOptions&) = delete;
  PublishedOptions& operator=(const PublishedOptions&) = delete;

  // The front end's thread (the window's main thread), whenever an option control changes.
  void Publish(const RecordingOptions& options);
  // Any thread, the capture worker and the sample-delivering thread included.
  RecordingOptions Latest() const;

 private:
  static constexpr size_t kWords = (sizeof(RecordingOptions) + 7) / 8;
  std::mutex publishers_;  // publishers only; readers never take it
  std::atomic<uint64_t> sequence_{0};
  std::array<std::atomic<uint64_t>, kWords> words_{};
};

// The recorder's option reads answered from the latest published options: the one option
// source of both front ends. Capture worker.
class PublishedOptionSource final : public RecorderOptionSource {
 public:
  explicit PublishedOptionSource(const PublishedOptions& options) : options_(options) {}
  std::optional<FilterChoice> ReadFilterChoice() override { return options_.Latest().filter; }
  PulseControls ReadPulseOptions() override { return options_.Latest().pulse; }
  int ReadStopAfter() override { return options_.Latest().stopAfter; }
  LongSignalControls ReadLongSignal() override { return options_.Latest().longSignal; }
  bool ReadSaveOption() override { return options_.Latest().noSaveFiles; }
  std::optional<ToneOptions> ReadToneDetector() override {
    const RecordingOptions latest = options_.Latest();
    return latest.toneDetector ? std::optional<ToneOptions>(latest.tone) : std::nullopt;
  }

 private:
  const PublishedOptions& options_;
};

}  // namespace sky
