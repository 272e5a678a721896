// Recording into the event table: one object that both front ends own for the whole run. It
// starts and stops a recording on a wave input, runs the event recorder on every buffer and
// appends a row to the table for every counted event.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "common/durability_rounds.h"
#include "eventlog/event_log.h"
#include "eventlog/naming_journal.h"
#include "recording/disk_guard.h"
#include "recording/event_recorder.h"
#include "recording/published_options.h"
#include "recording/recording_clock.h"
#include "recording/recording_session.h"
#include "recording/shared_state.h"
#include "recording/sync_call.h"
#include "recording/table_chooser.h"
#include "recording/tone_event_recorder.h"
#include "recording/wave_input.h"

namespace sky {

// What the front end lends the recorder for the whole run; all of it must outlive it.
struct TableRecorderServices {
  // Rows go to its table (whose listeners hear of them inside the synchronised call that
  // appends them: on the main thread in the window, on the capture worker under the host's lock
  // in the headless front end), files to its audio folder.
  EventLog& log;
  const PublishedOptions& options;  // the latest options, read by every buffer and poll
  RecordingHost& host;              // level, mode and lost-audio reports
  SyncCall& sync;                   // how the workers reach the host's side
  SharedRecordingState& shared;     // trigger level and recorder mode
  RecordingClock& clock;            // names the events
  // A station's extras, both optional: moving to another table between events, and keeping
  // files off a nearly full disk.
  TableChooser* chooser = nullptr;
  DiskGuard* guard = nullptr;
  // Where the rows are journalled: each event file is announced there before it takes its name,
  // and the announcements are settled once its row is appended. Optional.
  NamingJournal* naming = nullptr;
  // Where the syncs of the event files (and of the journals) are gathered into rounds: a round
  // is run when due after each buffer, at a station's change of month and at the end of a
  // recording of a file. Optional: without it each file is synced as it is kept.
  DurabilityRounds* rounds = nullptr;
};

// One recording's input.
struct TableRecordingInput {
  WaveInput* wave = nullptr;
  int sampleRate = 44100;
  // Capture worker: the input's length in samples once its end was read; the buffer that holds
  // that end is only partly real and is not recorded. Empty for a sound card.
  std::function<std::optional<uint64_t>()> streamLength;
  // At most this many buffers are recorded; onLimitReached runs on the capture worker, once,
  // after the last of them.
  std::optional<uint64_t> maxBuffers;
  std::function<void()> onLimitReached;
  // Host's side, inside the row append: each echo the tone detector measured (kept or not), in
  // order, a counted echo's just before its row (after its month's table was chosen); not
  // called for the amplitude trigger.
  std::function<void(const ToneMeasurement&, std::string_view eventName)> onToneMeasurement;
};

class TableRecorder {
 public:
  explicit TableRecorder(const TableRecorderServices& services);
  ~TableRecorder();
  TableRecorder(const TableRecorder&) = delete;
  TableRecorder& operator=(const TableRecorder&) = delete;

  // Main thread, before a start: the next event of the table's last minute goes on from that
  // event's ordinal, whether or not it has a file (a new run of the program knows no earlier
  // event otherwise). Nothing changes for an empty table or a last name of another form.
  void ContinueOrdinalsFromTable();

  // Main thread. Starts the input and both workers (RecordingSession::Start); on a refusal of
  // the device nothing is left running and the device's answer is returned.
  WaveResult Start(const TableRecordingInput& input);
  // Reads up to count samples into out; fewer only at the end of the stream (or when cancelled).
  using ReadSamples = std::function<size_t(uint8_t* out, size_t count)>;
  // Main thread: records a file or standard input on the calling thread alone, as fast as read
  // gives samples. Each second is read into the capture buffer, the level polls measure it as
  // read, then the recorder takes it and a counted event's row is appended: no worker, no
  // hand-over, no waiting. Returns when read gives less than a second (that part is not
  // recorded, as on the threaded path), when input.maxBuffers are recorded, or when stop is
  // true before a second. afterSecond, if given, runs after each second. input.wave and
  // input.streamLength are not used. The event files are on the disk when it returns (the table,
  // written after it, must name no file that a power loss could still take).
  void RecordStream(const ReadSamples& read, const TableRecordingInput& input,
                    const std::atomic<bool>& stop, const std::function<void()>& afterSecond = {});

  // Main thread. Ends the recording, serving the workers' calls while it waits; an open event is
  // dropped, and what waits for a round of the syncs goes to the disk. Does nothing when not
  // recording.
  void Stop();

  // Main thread.
  bool Recording() const { return session_.Recording(); }
  // Any thread: buffers recorded since the last start.
  uint64_t BuffersHandled() const { return buffersHandled_.load(); }
  // Any thread: events of the recording since the last start whose rows were appended but whose
  // audio files could not be written (a full disk, a folder that refuses files).
  int FilesLost() const { return filesLost_.load(); }
  // Any thread: events of the recording since the last start listed without their files
  // because the disk guard held them back.
  int FilesHeldBack() const { return filesHeldBack_.load(); }
  // Any thread: audio the device dropped in the last recording, known once it has stopped.
  uint64_t LostBytes() const { return session_.LostBytes(); }

 private:
  class Consumer;

  TableRecorderServices services_;
  RecorderRunState run_;
  std::atomic<uint64_t> buffersHandled_{0};
  std::atomic<int> filesLost_{0};
  std::atomic<int> filesHeldBack_{0};
  std::unique_ptr<Consumer> consumer_;
  RecorderMode shownMode_ = RecorderMode::kNone;  // the mode label of RecordStream's recordings
  RecordingSession session_;
};

}  // namespace sky
