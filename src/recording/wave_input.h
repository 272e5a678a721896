// The audio input as the capture worker and the level monitor see it: a device that fills queued
// one-second buffers of 8-bit mono PCM in order and keeps a running byte position.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sky {

class WaveInputEvent;

// PCM, one channel, 8 bits unsigned, block alignment 1: bytes per second equal samples per second.
struct WaveFormat {
  int sampleRate = 44100;
};

enum class WaveResult {
  kOk,
  kNoDevice,     // no input device, or the named one is not there
  kBadFormat,    // the device does not take the format
  kNotOpen,      // the operation needs an open device
  kNotPrepared,  // the header was not prepared, or is still queued
  kStillQueued,  // unprepare or close while the device still holds the buffer
  kFailed,       // any other refusal of the device or the platform
};

// Flags of a header, as the device keeps them.
enum WaveHeaderFlag : uint32_t {
  kWaveHeaderPrepared = 1,
  kWaveHeaderQueued = 2,
  kWaveHeaderDone = 4,
};

// One capture buffer handed to the device. The device owns the header from Queue until it sets
// kWaveHeaderDone; bytesRecorded and lostBytesBefore are valid once done is seen.
struct WaveHeader {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t bytesRecorded = 0;
  // Audio the device had to drop, because no buffer was queued, between the buffer completed before
  // this one and the first byte of this one.
  uint64_t lostBytesBefore = 0;
  std::atomic<uint32_t> flags{0};

  bool Done() const { return (flags.load(std::memory_order_acquire) & kWaveHeaderDone) != 0; }
};

// Told of the samples as the device places them into the buffers, in order, on the device's own
// thread, before the buffer they complete is marked done. data is the device's memory, not a
// capture buffer, so a listener never reads what another thread may be changing.
class SampleArrivalListener {
 public:
  virtual ~SampleArrivalListener() = default;
  virtual void SamplesArrived(const uint8_t* data, size_t count) = 0;
};

// The operations the recording relies on. Every call comes from the main thread except Queue
// (capture worker) and Position (level monitor); an implementation takes calls from those threads.
class WaveInput {
 public:
  virtual ~WaveInput() = default;
  // Opens the input; on success the device signals notification at open, at every completed
  // buffer and at close.
  virtual WaveResult Open(const WaveFormat& format, WaveInputEvent* notification) = 0;
  virtual WaveResult Prepare(WaveHeader* header) = 0;
  virtual WaveResult Unprepare(WaveHeader* header) = 0;
  // Buffers are filled strictly in the order they were queued; queueing clears the done flag.
  virtual WaveResult Queue(WaveHeader* header) = 0;
  // Capture begins into the first queued buffer.
  virtual WaveResult Start() = 0;
  // Bytes (= samples) placed into buffers since Start, counting on across buffers.
  virtual WaveResult Position(uint64_t* bytes) = 0;
  // Capture stops, every queued buffer comes back marked done, and the notification is signalled.
  virtual WaveResult Reset() = 0;
  virtual WaveResult Close() = 0;
  // Main thread, between Open and Start: who is told of the samples as they arrive (null: nobody).
  virtual void SetArrivalListener(SampleArrivalListener* listener) = 0;
};

}  // namespace sky
