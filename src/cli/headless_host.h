// What the workers ask of the headless recorder: the level and mode for the status line, the
// automatic-level options from the settings, and reports of lost audio.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/clock.h"
#include "recording/recording_session.h"

namespace sky {

class HeadlessHost final : public RecordingHost {
 public:
  HeadlessHost(AutoLevelOptions autoLevel, const Clock& clock,
               std::function<std::filesystem::path()> historyFolder)
      : autoLevel_(autoLevel), clock_(clock), historyFolder_(std::move(historyFolder)) {}

  // Level monitor, inside a synchronised call.
  void ShowLevel(uint32_t displayLevel) override {
    level_.store(displayLevel);
    uint32_t peak = peak_.load();
    while (displayLevel > peak && !peak_.compare_exchange_weak(peak, displayLevel)) {
    }
  }
  void ShowRecorderMode(uint8_t recorderMode) override { mode_.store(recorderMode); }
  AutoLevelOptions ReadAutoLevelOptions() override { return autoLevel_; }
  void ApplyAutoLevel(uint8_t) override {}
  // Capture worker, inside a synchronised call: said on standard error and in the history log.
  void ReportLostAudio(double lostSeconds, double totalLostSeconds) override;

  // Any thread: for the status line.
  uint32_t Level() const { return level_.load(); }
  uint8_t Mode() const { return mode_.load(); }
  double LostSeconds() const { return lost_.load(); }
  // Any thread: the highest level shown since the last call.
  uint32_t TakePeakLevel() { return peak_.exchange(0); }

 private:
  const AutoLevelOptions autoLevel_;
  const Clock& clock_;
  std::function<std::filesystem::path()> historyFolder_;
  std::atomic<uint32_t> level_{0};
  std::atomic<uint32_t> peak_{0};
  std::atomic<uint8_t> mode_{kWaiting};
  std::atomic<double> lost_{0};
};

}  // namespace sky
