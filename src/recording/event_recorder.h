// The event recorder: turns the stream of one-second capture buffers into events, each saved as
// a WAV file in the audio folder and reported to the host for its table row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/wav_header.h"
#include "recording/burst_detection.h"
#include "recording/event_file_system.h"
#include "recording/event_image.h"
#include "recording/event_text.h"
#include "recording/input_filter.h"
#include "recording/recorder_options.h"
#include "recording/shared_state.h"

namespace sky {

// Recorder state that lasts for the whole run of the program, across recordings: the host keeps
// it and hands it to each new recorder. Touched only by the recorder while one exists.
struct RecorderRunState {
  FilterHistory filterHistory;
  FilterKind filterKind =
      FilterKind::kReject50Hz;  // kept when no item of the filter group is checked
  uint8_t sensitivity = 4;      // kept when no sensitivity button is checked
  StartMinute lastStartTime;    // start minute of the most recent event
  int64_t minuteOrdinal = 0;    // ordinal of that event within its minute
};

struct RecorderConfig {
  int32_t sampleRate = 44100;  // 1..65535; 11025, 22050 or 44100 in practice
  // Beyond this many bytes the open event's image moves from memory to a temporary file.
  size_t spillThreshold = size_t{4} << 20;
  // An image longer than this cannot be described by the WAV length fields and is not saved.
  uint64_t maxFileLength = kMaxWavFileLength;
};

// What the recorder works with; all of it must outlive the recorder.
struct RecorderServices {
  RecorderOptionSource& options;
  AudioFolderSource& folders;
  const Clock& clock;
  SharedRecordingState& shared;
  EventFileSystem& files;
};

// One recorder per recording: created (on the main thread) when recording starts, with every
// buffer sized here, and destroyed when it stops. ProcessBuffer and DropOpenEvent run on the
// capture worker; the Closed* accessors are read by the host's row append while the worker
// waits for it (or on the worker itself).
class EventRecorder {
 public:
  // Throws std::invalid_argument for a sample rate outside 1..65535.
  EventRecorder(const RecorderConfig& config, RecorderRunState& run, RecorderServices services);
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // Capture worker: handles one completed buffer of SampleRate samples, which may be filtered in
  // place. True when an event was counted (at most one per buffer): the host then appends its
  // row and raises the table's count in one step, before the buffer goes back to the device.
  // Allocates nothing and takes no lock unless an event's file is written or moves to disk.
  bool ProcessBuffer(uint8_t* buffer);

  // Capture worker (or the stopping thread after the worker has ended): an open event is
  // dropped: no file, no row, its ordinal stays used.
  void DropOpenEvent();

  bool EventOpen() const { return open_; }
  int32_t SampleRate() const { return sampleRate_; }

  // The latest closed event, for the row append.
  std::string_view ClosedName() const { return {closedName_.data(), closedNameLength_}; }
  int64_t ClosedDuration() const { return closedDuration_; }
  std::string ClosedDurationText() const { return DurationCellText(closedDuration_, sampleRate_); }
  bool SaveFiles() const { return closedSaveFiles_; }
  bool FileSaved() const { return fileSaved_; }
  std::optional<std::string_view> ClosedMark() const {
    return EventMark(closedSaveFiles_, fileSaved_);
  }

 private:
  void ReadEventOptions();
  void ReadStopAfter();
  void NameEvent();
  void StartImage(bool withPreRoll, const uint8_t* buffer);
  void AppendToImage(const uint8_t* data, size_t size);
  bool CloseEvent(const uint8_t* buffer);
  bool PassesLengthRules() const;

  const int32_t sampleRate_;
  const uint16_t lastIndex_;
  RecorderRunState& run_;
  RecorderServices services_;
  const WavHeaderBytes header_;
  std::vector<uint8_t> magnitudes_;
  std::vector<uint8_t> previousBuffer_;
  EventImage image_;

  bool open_ = false;
  bool pulseFilter_ = false;
  uint8_t stopAfter_ = 0;
  bool saveFiles_ = true;
  bool ignoreLong_ = false;
  uint32_t longLimit_ = 3;

  int32_t burstStart_ = -1;
  int32_t burstEnd_ = 0;
  int32_t burstSpan_ = 0;
  // 64-bit so that an input that never falls below the level cannot overflow them.
  int64_t eventDuration_ = 0;
  int64_t eventElapsed_ = 0;

  EventNameBuffer eventName_{};
  size_t eventBaseLength_ = 0;

  EventNameBuffer closedName_{};
  size_t closedNameLength_ = 0;
  int64_t closedDuration_ = 0;
  bool closedSaveFiles_ = true;
  bool fileSaved_ = false;
};

}  // namespace sky
