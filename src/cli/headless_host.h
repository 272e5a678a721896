// What the workers ask of the headless recorder: the level and mode for the status line, and
// reports of lost audio.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/clock.h"
#include "recording/recording_session.h"
#include "recording/tone_detector.h"

namespace sky {

class HeadlessHost final : public RecordingHost {
 public:
  HeadlessHost(const Clock& clock, std::function<std::filesystem::path()> historyFolder)
      : clock_(clock), historyFolder_(std::move(historyFolder)) {}

  // Level monitor, inside a synchronised call.
  void ShowLevel(uint32_t displayLevel) override {
    level_.store(displayLevel);
    RaiseTo(peak_, displayLevel);
    RaiseTo(statusPeak_, displayLevel);
  }
  void ShowRecorderMode(RecorderMode recorderMode) override { mode_.store(recorderMode); }
  void ApplyAutoLevel(uint8_t) override {}
  // Capture worker, inside a synchronised call: said on standard error and in the history log.
  void ReportLostAudio(double lostSeconds, double totalLostSeconds) override;

  // The status line's thread: the highest level shown since its last call, at least the latest.
  // A sound card hands its audio over in blocks, and the dial's updates of one block come one
  // after another; the status line, a few times a second, would otherwise see only the last.
  uint32_t Level() { return std::max(statusPeak_.exchange(0), level_.load()); }
  // Any thread: the level the dial shows now, taking nothing from the status line or the metrics.
  uint32_t CurrentLevel() const { return level_.load(); }
  RecorderMode Mode() const { return mode_.load(); }
  double LostSeconds() const { return lost_.load(); }
  // Any thread: the highest level shown since the last call.
  uint32_t TakePeakLevel() { return peak_.exchange(0); }
  // The row append's side: one interference the tone detector rejected.
  void CountRejected(EchoClass kind) {
    const size_t i = kind == EchoClass::kAircraft    ? 0
                     : kind == EchoClass::kLightning ? 1
                     : kind == EchoClass::kBurst     ? 2
                                                     : 3;
    rejected_[i].fetch_add(1);
  }
  // Any thread: those counts, aircraft, lightning, burst and other.
  std::array<uint64_t, 4> Rejected() const {
    return {rejected_[0].load(), rejected_[1].load(), rejected_[2].load(), rejected_[3].load()};
  }

 private:
  static void RaiseTo(std::atomic<uint32_t>& held, uint32_t level) {
    uint32_t old = held.load();
    while (level > old && !held.compare_exchange_weak(old, level)) {
    }
  }

  const Clock& clock_;
  std::function<std::filesystem::path()> historyFolder_;
  std::atomic<uint32_t> level_{0};
  std::atomic<uint32_t> peak_{0};
  std::atomic<uint32_t> statusPeak_{0};
  std::atomic<RecorderMode> mode_{RecorderMode::kWaiting};
  std::atomic<double> lost_{0};
  std::array<std::atomic<uint64_t>, 4> rejected_{};
};

}  // namespace sky
