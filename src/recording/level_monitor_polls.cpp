#include "recording/level_monitor_polls.h"

#include <algorithm>

namespace sky {

namespace {

// Both options in one word, so that a reader never sees one half of an update.
uint64_t PackOptions(const AutoLevelOptions& o) {
  return (o.on ? uint64_t{1} << 32 : 0) | static_cast<uint32_t>(o.shift);
}

AutoLevelOptions UnpackOptions(uint64_t v) {
  return {(v >> 32) != 0, static_cast<int32_t>(static_cast<uint32_t>(v))};
}

}  // namespace

LevelPolls::LevelPolls(int sampleRate, const AutoLevelOptions& options, WaveInputEvent* polled)
    : rate_(static_cast<uint64_t>(sampleRate)), polled_(polled), options_(PackOptions(options)) {}

void LevelPolls::SetOptions(const AutoLevelOptions& options) {
  options_.store(PackOptions(options), std::memory_order_relaxed);
}

void LevelPolls::SamplesArrived(const uint8_t* data, size_t count) {
  bool polled = false;
  while (count > 0) {
    // The next poll takes the samples up to and including the one at nextPollAt_.
    const uint64_t toPoll = nextPollAt_ - position_ + 1;
    if (toPoll > count) {
      peak_ = std::max(peak_, PeakOf(data, count));
      position_ += count;
      break;
    }
    const auto n = static_cast<size_t>(toPoll);
    peak_ = std::max(peak_, PeakOf(data, n));
    const uint8_t last = data[n - 1];
    data += n;
    count -= n;
    position_ += n;
    RunPoll(peak_);
    polled = true;
    // Both ends of a poll's range count: its last sample opens the next one.
    peak_ = PeakOf(&last, 1);
  }
  if (polled && polled_) polled_->Signal();
}

void LevelPolls::RunPoll(uint8_t peak) {
  meter_.Poll(peak);
  if (meter_.TakeOptionsTurn()) {
    meter_.SetOptions(UnpackOptions(options_.load(std::memory_order_relaxed)));
    optionsRequested_.store(true);
  }
  if (meter_.StepAutoLevel()) {
    dueLevel_[second_ % 2].store(BoundTriggerLevel(meter_.AutoLevel()));
  }
  const uint32_t level = meter_.DisplayLevel();
  displayLevel_.store(level, std::memory_order_relaxed);
  uint32_t held = heldLevel_.load(std::memory_order_relaxed);
  while (level > held && !heldLevel_.compare_exchange_weak(held, level)) {
  }
  polls_.fetch_add(1, std::memory_order_relaxed);
  if (++pollInSecond_ == 100) {
    pollInSecond_ = 0;
    ++second_;
  }
  nextPollAt_ = second_ * rate_ + pollInSecond_ * rate_ / 100;
}

uint32_t LevelPolls::TakeHeldLevel() {
  // A peak taken by an earlier call leaves 0 behind; the latest reading still stands.
  return std::max(heldLevel_.exchange(0), DisplayLevel());
}

std::optional<uint8_t> LevelPolls::TakeAutoLevel(uint64_t buffer) {
  const int level = dueLevel_[buffer % 2].exchange(kNoLevel);
  if (level == kNoLevel) return std::nullopt;
  return static_cast<uint8_t>(level);
}

}  // namespace sky
