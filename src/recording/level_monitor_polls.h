// The level monitor's polls, run by the audio's own time: poll n of second s measures the
// samples up to index n * rate / 100 of that second, and runs as soon as that sample has
// arrived, on whichever thread delivers the samples. The polls see the samples as they come in,
// before any filter, so the same audio gives the same readings and automatic levels on every
// machine, at any load and with any size of the device's transfers.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "recording/level_monitor_meter.h"
#include "recording/published_options.h"
#include "recording/wave_input.h"
#include "recording/wave_input_event.h"

namespace sky {

class LevelPolls final : public SampleArrivalListener {
 public:
  // Main thread, before the first sample. The automatic-level options are read from options at
  // each options turn (the first poll and every 256th after it) and used by that same poll.
  // polled, when given, is signalled after each delivery that completed a poll (the level
  // monitor waits on it to update the dial).
  LevelPolls(int sampleRate, const PublishedOptions& options, WaveInputEvent* polled = nullptr);
  // The same with options that never change (a test's, a benchmark's).
  LevelPolls(int sampleRate, const AutoLevelOptions& fixed, WaveInputEvent* polled = nullptr);
  LevelPolls(const LevelPolls&) = delete;
  LevelPolls& operator=(const LevelPolls&) = delete;

  // The delivering thread: count more samples of the stream, in order. Takes no lock and
  // allocates nothing.
  void SamplesArrived(const uint8_t* data, size_t count) override;

  // Capture worker, before the recorder takes the buffer-th buffer (from 0): the trigger level
  // that a poll of that second set, if one did. Polls of later seconds never reach an earlier
  // buffer, whatever the threads' timing.
  std::optional<uint8_t> TakeAutoLevel(uint64_t buffer);

  // Any thread: the hand's level after the latest poll.
  uint32_t DisplayLevel() const { return displayLevel_.load(std::memory_order_relaxed); }
  // The host side: the highest level of the polls since the last call (at least the latest), so
  // that a dial updated less often than the polls run still shows every peak.
  uint32_t TakeHeldLevel();
  // Any thread: the polls run so far.
  uint64_t Polls() const { return polls_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kNoLevel = -1;
  void RunPoll(uint8_t peak);

  const uint64_t rate_;
  PublishedOptions fixed_;  // read only when no published options were given
  const PublishedOptions& options_;
  WaveInputEvent* polled_;
  LevelMeter meter_;
  // Delivering thread only.
  uint64_t position_ = 0;      // samples arrived
  uint64_t second_ = 0;        // of the next poll
  uint64_t pollInSecond_ = 0;  // 0..99
  uint64_t nextPollAt_ = 0;    // the last sample the next poll takes
  uint8_t peak_ = 0;           // of the samples since the last poll
  // The automatic level set by a poll of an even or odd second, for that second's buffer.
  std::atomic<int> dueLevel_[2] = {kNoLevel, kNoLevel};
  std::atomic<uint32_t> displayLevel_{0};
  std::atomic<uint32_t> heldLevel_{0};
  std::atomic<uint64_t> polls_{0};
};

}  // namespace sky
