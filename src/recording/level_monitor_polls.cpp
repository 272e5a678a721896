#include "recording/level_monitor_polls.h"

#include <algorithm>

namespace sky {

LevelPolls::LevelPolls(int sampleRate, const PublishedOptions& options, WaveInputEvent* polled)
    : rate_(static_cast<uint64_t>(sampleRate)), options_(options), polled_(polled) {}

LevelPolls::LevelPolls(int sampleRate, const AutoLevelOptions& fixed, WaveInputEvent* polled)
    : rate_(static_cast<uint64_t>(sampleRate)),
      fixed_(WithAutoLevel(fixed)),
      options_(fixed_),
      polled_(polled) {}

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
  // The options as they stand at this very poll, used by it at once.
  if (meter_.TakeOptionsTurn()) meter_.SetOptions(options_.Latest().autoLevel);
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
