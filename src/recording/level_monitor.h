// The level monitor Tlevel: shows the polls' readings on the dial and the recorder's mode on the
// label, on the host's side. The polls read their automatic-level options themselves. The polls
// themselves run by the audio's time where the samples arrive (LevelPolls); the monitor wakes
// only when they have moved on.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "recording/level_monitor_meter.h"
#include "recording/level_monitor_polls.h"
#include "recording/shared_state.h"
#include "recording/sync_call.h"
#include "recording/wave_input_event.h"

namespace sky {

// The window's side of the monitor. Every call runs inside a synchronised call.
class LevelMonitorHost {
 public:
  virtual ~LevelMonitorHost() = default;
  // The dial's level hand.
  virtual void ShowLevel(uint32_t displayLevel) = 0;
  // The mode label; called only when the recorder's mode differs from the one shown.
  virtual void ShowRecorderMode(RecorderMode recorderMode) = 0;
  // The spin control and the dial's compare hand follow; TriggerLevel already holds the level.
  virtual void ApplyAutoLevel(uint8_t triggerLevel) = 0;
};

// What the monitor's host steps need; shared by the monitor thread and a single-thread loop.
struct LevelDisplay {
  LevelPolls* polls = nullptr;
  SyncCall* sync = nullptr;
  LevelMonitorHost* host = nullptr;
  SharedRecordingState* shared = nullptr;
  // The mode the label shows; it outlives a recording (one value for the whole run).
  RecorderMode* shownMode = nullptr;

  // The thread that runs the host's steps: the highest reading since the last update to the
  // dial, and the mode label when the mode changed.
  void Update() const;
  // Capture worker (or the single-thread loop), before the recorder takes the buffer-th buffer:
  // a level that a poll of that second set becomes the trigger level, and the host is told.
  void ApplyDueAutoLevel(uint64_t buffer) const;
};

class Tlevel {
 public:
  // Main thread. Created suspended. polled is the event the polls signal.
  Tlevel(const LevelDisplay& display, WaveInputEvent* polled);
  ~Tlevel();
  Tlevel(const Tlevel&) = delete;
  Tlevel& operator=(const Tlevel&) = delete;

  // Main thread.
  void Resume();
  // Main thread: asks the monitor to end and wakes it.
  void Terminate();
  // Any thread.
  bool Finished() const { return finished_.load(); }
  // Main thread, once Finished.
  void Join();

 private:
  void Execute();

  LevelDisplay display_;
  WaveInputEvent* polled_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};

}  // namespace sky
