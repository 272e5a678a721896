// Test doubles on the host's side of a recording session: a consumer that keeps every buffer it
// is given and a host that notes every call.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "recording/capture_buffer_consumer.h"
#include "recording/recording_session.h"

namespace sky::test {

class KeepingConsumer : public CaptureBufferConsumer {
 public:
  explicit KeepingConsumer(int sampleRate, const SharedRecordingState* shared = nullptr)
      : rate_(sampleRate), shared_(shared) {}
  void BeginRecording() override { ++begins; }
  bool ProcessBuffer(uint8_t* buffer) override {
    kept.insert(kept.end(), buffer, buffer + rate_);
    if (shared_) levelsSeen.push_back(shared_->triggerLevel.load());
    const bool counted = countWhen && countWhen(buffers);
    ++buffers;
    return counted;
  }
  void AppendEventRow() override { ++rows; }
  void DropOpenEvent() override { ++drops; }

  std::vector<uint8_t> kept;
  std::vector<uint8_t> levelsSeen;  // the trigger level at each buffer
  int buffers = 0;
  std::atomic<int> begins{0}, rows{0}, drops{0};
  std::function<bool(int)> countWhen;  // buffer number -> "an event was counted"

 private:
  int rate_;
  const SharedRecordingState* shared_;
};

class NotingHost : public RecordingHost {
 public:
  void ShowLevel(uint32_t) override { ++polls; }
  void ShowRecorderMode(RecorderMode mode) override { modes.push_back(mode); }
  void ApplyAutoLevel(uint8_t level) override { applied.push_back({polls, level}); }
  void ReportLostAudio(double lost, double total) override {
    lostReports.push_back(lost);
    lastTotal = total;
  }

  int polls = 0;
  std::vector<RecorderMode> modes;
  std::vector<std::pair<int, uint8_t>> applied;  // (polls shown so far, level)
  std::vector<double> lostReports;
  double lastTotal = 0;
};

}  // namespace sky::test
