// The capture worker TSwapWaveInBuffers: waits for the input to complete one of the two buffers,
// hands it to the consumer, has the row appended on the host's side and gives the buffer back.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "recording/capture_buffer_consumer.h"
#include "recording/level_monitor.h"
#include "recording/sync_call.h"
#include "recording/wave_input.h"
#include "recording/wave_input_event.h"

namespace sky {

// Told, inside a synchronised call, when the input dropped audio because no buffer was free.
class CaptureLossListener {
 public:
  virtual ~CaptureLossListener() = default;
  virtual void ReportLostAudio(double lostSeconds, double totalLostSeconds) = 0;
};

class TSwapWaveInBuffers {
 public:
  struct Setup {
    WaveInput* input = nullptr;
    WaveInputEvent* captureEvent = nullptr;
    WaveHeader* headers[2] = {nullptr, nullptr};
    int sampleRate = 44100;
    CaptureBufferConsumer* consumer = nullptr;
    SyncCall* sync = nullptr;
    CaptureLossListener* lossListener = nullptr;
    // The automatic level that the level polls set for a buffer is applied just before the
    // recorder takes it. Null: no level monitor.
    const LevelDisplay* level = nullptr;
  };

  // Main thread. Created suspended: nothing runs before Resume.
  explicit TSwapWaveInBuffers(const Setup& setup);
  ~TSwapWaveInBuffers();
  TSwapWaveInBuffers(const TSwapWaveInBuffers&) = delete;
  TSwapWaveInBuffers& operator=(const TSwapWaveInBuffers&) = delete;

  // Main thread.
  void Resume();
  // Main thread: asks the worker to end; it sees the request before its next wait.
  void Terminate() { terminated_.store(true); }
  // Any thread.
  bool Finished() const { return finished_.load(); }
  // Main thread, once Finished: releases the thread.
  void Join();
  // Any thread: audio dropped by the input during this recording.
  uint64_t LostBytes() const { return lostBytes_.load(); }

 private:
  void Execute();
  void HandleBuffer(WaveHeader* header);

  Setup setup_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<uint64_t> lostBytes_{0};
  uint64_t buffersTaken_ = 0;  // capture worker
};

}  // namespace sky
