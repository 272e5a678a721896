// The buffer side of every wave input: queued headers filled in order, the running position, the
// done flags and the notifications. A subclass supplies the audio and calls Deliver.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "recording/wave_input.h"
#include "recording/wave_input_event.h"

namespace sky {

class BufferedWaveInput : public WaveInput {
 public:
  WaveResult Open(const WaveFormat& format, WaveInputEvent* notification) override;
  WaveResult Prepare(WaveHeader* header) override;
  WaveResult Unprepare(WaveHeader* header) override;
  WaveResult Queue(WaveHeader* header) override;
  WaveResult Start() override;
  WaveResult Position(uint64_t* bytes) override;
  WaveResult Reset() override;
  WaveResult Close() override;
  void SetArrivalListener(SampleArrivalListener* listener) override;

 protected:
  // Main thread, from Open, Start, Reset and Close.
  virtual WaveResult OpenSource(const WaveFormat& format) = 0;
  virtual WaveResult StartSource() = 0;
  // Returns once the source delivers no more.
  virtual void StopSource() = 0;
  virtual void CloseSource() = 0;

  // Source thread: places samples into the queued buffers in order, completing each full one.
  // What finds no queued buffer is dropped and counted against the next buffer.
  void Deliver(const uint8_t* data, size_t count);
  // Source thread, for sources that wait for the consumer: blocks until every completed buffer has
  // been queued again and one is free to fill. False once the input is reset or closed.
  bool WaitUntilTaken();
  // Source thread: bytes still missing from the buffer being filled (0 on a buffer boundary).
  size_t BytesToBufferEnd() const;
  int SampleRate() const { return format_.sampleRate; }
  // Source thread: true once Reset or Close began.
  bool Stopping() const { return stopping_.load(); }

 private:
  static constexpr size_t kMaxQueued = 8;
  void ReturnQueued();

  WaveFormat format_;
  WaveInputEvent* notification_ = nullptr;
  SampleArrivalListener* arrivals_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> open_{false};
  bool started_ = false;
  std::atomic<bool> stopping_{false};
  std::array<WaveHeader*, kMaxQueued> queue_{};
  size_t queueHead_ = 0;
  size_t queueSize_ = 0;
  size_t completedNotTaken_ = 0;
  uint32_t fill_ = 0;
  uint64_t lostPending_ = 0;
  std::atomic<uint64_t> position_{0};
};

}  // namespace sky
