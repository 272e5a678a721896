// The event recorder for the tone detector: the same events as the amplitude trigger's (a WAV
// file per echo named after its start, a row for the table), but each event is one echo as the
// detector measured it: its file holds the second before the echo, the echo and a short tail,
// and its duration is the echo's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "recording/event_recorder.h"
#include "recording/tone_detector.h"

namespace sky {

// One echo or rejected interference, with the UTC of its start.
struct ToneMeasurement {
  ToneFinding finding;
  UtcTime start;       // to the millisecond
  double seconds = 0;  // its duration
};

class ToneEventRecorder {
 public:
  // Main thread, at the start of a recording; all memory is taken here. Throws
  // std::invalid_argument for options that do not suit the rate (CheckToneOptions).
  ToneEventRecorder(const RecorderConfig& config, const ToneOptions& tone, RecorderRunState& run,
                    RecorderServices services);
  ~ToneEventRecorder();
  ToneEventRecorder(const ToneEventRecorder&) = delete;
  ToneEventRecorder& operator=(const ToneEventRecorder&) = delete;

  // Capture worker: one buffer of SampleRate samples (filtered in place when a filter is
  // chosen). True when at least one echo was counted in it; ClosedCount() tells how many.
  // Allocates nothing and takes no lock unless an event's file is written or moves to disk.
  bool ProcessBuffer(uint8_t* buffer);
  // Capture worker (or the stopping thread once it has ended): an open echo is dropped.
  void DropOpenEvent();

  // The echoes counted in the last buffer, for the row appends (read while the worker waits).
  struct Closed {
    EventNameBuffer name{};
    size_t nameLength = 0;
    int64_t duration = 0;  // samples
    bool saveFiles = true;
    bool fileSaved = false;
    ToneMeasurement measurement;
    std::string_view Name() const { return {name.data(), nameLength}; }
  };
  size_t ClosedCount() const { return closedCount_; }
  const Closed& ClosedAt(size_t i) const { return closed_[i]; }
  // The interference and too-short lines rejected in the last buffer.
  size_t RejectedCount() const { return rejectedCount_; }
  const ToneMeasurement& RejectedAt(size_t i) const { return rejected_[i]; }

  int32_t SampleRate() const { return rate_; }

 private:
  void Open(const ToneFinding& finding);
  void Close(const ToneFinding& finding);
  void Reject(const ToneFinding& finding);
  void AppendRing(uint64_t from, uint64_t to);
  UtcTime StartTime(uint64_t sample) const;
  ToneMeasurement Measure(const ToneFinding& finding) const;

  const int32_t rate_;
  RecorderRunState& run_;
  RecorderServices services_;
  const WavHeaderBytes header_;
  ToneDetector detector_;
  std::vector<uint8_t> ring_;
  uint64_t taken_ = 0;      // samples given so far
  uint64_t committed_ = 0;  // the open image holds the samples before this one
  uint64_t keepBack_ = 0;   // a close may still end this far back
  EventImage image_;

  bool open_ = false;
  bool saveFiles_ = true;
  bool ignoreLong_ = false;
  uint32_t longLimit_ = 3;
  uint64_t openStart_ = 0;
  EventNameBuffer eventName_{};
  size_t eventBaseLength_ = 0;
  UtcTime handled_{};  // when the current buffer is handled

  std::array<Closed, 32> closed_{};
  size_t closedCount_ = 0;
  std::array<ToneMeasurement, 64> rejected_{};
  size_t rejectedCount_ = 0;
};

}  // namespace sky
