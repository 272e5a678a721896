// The level monitor Tlevel: polls the input position, measures the newest samples, and has the
// dial, the mode label and the automatic trigger level updated on the host's side.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "recording/level_monitor_meter.h"
#include "recording/shared_state.h"
#include "recording/sync_call.h"
#include "recording/wave_input.h"
#include "recording/wave_input_event.h"

namespace sky {

// The window's side of the monitor. Every call runs inside a synchronised call.
class LevelMonitorHost {
 public:
  virtual ~LevelMonitorHost() = default;
  // The dial's level hand.
  virtual void ShowLevel(uint32_t displayLevel) = 0;
  // The mode label; called only when the recorder's mode differs from the one shown.
  virtual void ShowRecorderMode(uint8_t recorderMode) = 0;
  virtual AutoLevelOptions ReadAutoLevelOptions() = 0;
  // The spin control and the dial's compare hand follow; TriggerLevel already holds the level.
  virtual void ApplyAutoLevel(uint8_t triggerLevel) = 0;
};

// The pause between two polls.
class LevelPollPacer {
 public:
  virtual ~LevelPollPacer() = default;
  // Level monitor.
  virtual void Pause() = 0;
  // Main thread, at stop: a pause in progress ends at once.
  virtual void Release() = 0;
};

// Live input: 10 ms on an event that only the stop signals.
class LevelWaitPacer final : public LevelPollPacer {
 public:
  void Pause() override { levelWaitEvent_.WaitFor(std::chrono::milliseconds(10)); }
  void Release() override { levelWaitEvent_.Signal(); }

 private:
  WaveInputEvent levelWaitEvent_;
};

class Tlevel {
 public:
  struct Setup {
    WaveInput* input = nullptr;
    const uint8_t* buffers[2] = {nullptr, nullptr};
    int sampleRate = 44100;
    SyncCall* sync = nullptr;
    LevelMonitorHost* host = nullptr;
    SharedRecordingState* shared = nullptr;
    // The mode the label shows; it outlives the monitor (one value for the whole run).
    uint8_t* shownMode = nullptr;
    LevelPollPacer* pacer = nullptr;
  };

  // Main thread. Created suspended.
  explicit Tlevel(const Setup& setup);
  ~Tlevel();
  Tlevel(const Tlevel&) = delete;
  Tlevel& operator=(const Tlevel&) = delete;

  // Main thread.
  void Resume();
  void Terminate() { terminated_.store(true); }
  // Any thread.
  bool Finished() const { return finished_.load(); }
  // Main thread, once Finished.
  void Join();

 private:
  void Execute();

  Setup setup_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};

}  // namespace sky
