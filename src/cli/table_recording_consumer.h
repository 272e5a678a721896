// The headless recorder's side of the capture worker: runs the event recorder on each buffer,
// appends a row to the table for every counted event and prints it, and stops taking buffers
// once the requested duration has been recorded.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "cli/recording_clock.h"
#include "eventlog/event_log.h"
#include "recording/capture_buffer_consumer.h"
#include "recording/event_file_system.h"
#include "recording/event_recorder.h"

namespace sky::cli {

class TableRecordingConsumer final : public CaptureBufferConsumer, public AudioFolderSource {
 public:
  struct Setup {
    int sampleRate = 44100;
    RecorderRunState* run = nullptr;
    RecorderOptionSource* options = nullptr;
    RecordingClock* clock = nullptr;
    SharedRecordingState* shared = nullptr;
    EventLog* log = nullptr;
    std::FILE* out = stdout;
    bool clearStatusLine = false;  // a status line shares the terminal: wipe it before a row
    std::optional<uint64_t> maxBuffers;    // the --duration limit, in whole buffers
    std::function<void()> onLimitReached;  // capture worker, once, when that limit is reached
    // Capture worker: the input's length in samples once its end was read; the buffer that
    // holds that end is only partly real and is not recorded.
    std::function<std::optional<uint64_t>()> streamLength;
  };
  explicit TableRecordingConsumer(const Setup& setup) : setup_(setup) {}

  void BeginRecording() override;
  bool ProcessBuffer(uint8_t* buffer) override;
  void AppendEventRow() override;
  void DropOpenEvent() override;
  // Capture worker. The headless recorder never changes its table while recording.
  std::filesystem::path AudioFolder() override { return setup_.log->Identity().AudioFolder; }

  // Any thread.
  uint64_t BuffersHandled() const { return buffersHandled_.load(); }

 private:
  Setup setup_;
  StdEventFileSystem files_;
  std::unique_ptr<EventRecorder> recorder_;
  std::atomic<uint64_t> buffersHandled_{0};
};

}  // namespace sky::cli
