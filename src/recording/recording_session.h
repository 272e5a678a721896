// One recording from start to stop: buffers, the input device and the two workers, started and
// ended in the order the recording control needs. Lives for the whole run; Start/Stop repeat.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "recording/capture_buffer_consumer.h"
#include "recording/capture_worker.h"
#include "recording/level_monitor.h"
#include "recording/published_options.h"
#include "recording/shared_state.h"
#include "recording/sync_call.h"
#include "recording/wave_input.h"
#include "recording/wave_input_event.h"

namespace sky {

// Everything the workers ask of the front end; each call runs inside a synchronised call.
class RecordingHost : public LevelMonitorHost, public CaptureLossListener {};

struct RecordingSessionSetup {
  int sampleRate = 44100;
  WaveInput* input = nullptr;
  CaptureBufferConsumer* consumer = nullptr;
  RecordingHost* host = nullptr;
  SyncCall* sync = nullptr;
  SharedRecordingState* shared = nullptr;
  // The automatic-level options the polls read at their options turns; none: always off.
  const PublishedOptions* options = nullptr;
};

class RecordingSession {
 public:
  RecordingSession() = default;
  ~RecordingSession() { Stop(); }
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  // Main thread. Opens the input, queues both buffers,
  // starts the capture worker, the level monitor and the device, in that order. On a refusal of the
  // device nothing is left running and the device's answer is returned.
  WaveResult Start(const RecordingSessionSetup& setup);
  // Main thread. Resets the device, ends both workers (serving their synchronised calls while it
  // waits), drops an open event, gives the buffers back and closes the device. Does nothing when
  // not recording.
  void Stop();

  // Main thread.
  bool Recording() const { return recording_; }
  // Any thread: audio the device dropped in the last recording, known once it has stopped (while
  // it runs, each loss reaches the host through ReportLostAudio).
  uint64_t LostBytes() const { return lostBytes_.load(); }

 private:
  void WaitServing(auto finished);
  void ReleaseDevice();

  RecordingSessionSetup setup_;
  const PublishedOptions noOptions_;
  bool recording_ = false;
  WaveInputEvent captureEvent_;
  WaveInputEvent polledEvent_;
  RecorderMode shownMode_ = RecorderMode::kNone;
  std::unique_ptr<LevelPolls> polls_;
  LevelDisplay display_;
  std::vector<uint8_t> buffers_[2];
  WaveHeader headers_[2];
  std::unique_ptr<TSwapWaveInBuffers> capture_;
  std::unique_ptr<Tlevel> monitor_;
  std::atomic<uint64_t> lostBytes_{0};
};

}  // namespace sky
