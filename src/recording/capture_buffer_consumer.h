// What the capture worker runs for each completed buffer: the event recorder, seen through the
// few calls the worker makes.
#pragma once

#include <cstdint>

namespace sky {

class CaptureBufferConsumer {
 public:
  virtual ~CaptureBufferConsumer() = default;
  // Capture worker, before the first buffer of a recording: the recorder's initial state.
  virtual void BeginRecording() = 0;
  // Capture worker: one completed buffer of SampleRate bytes, which may be changed in place.
  // True when an event was counted while handling it.
  virtual bool ProcessBuffer(uint8_t* buffer) = 0;
  // Host side, inside a synchronised call, after ProcessBuffer returned true.
  virtual void AppendEventRow() = 0;
  // Main thread, after the capture worker has ended: an event still open is discarded.
  virtual void DropOpenEvent() = 0;
};

}  // namespace sky
