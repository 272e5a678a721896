// The window's recording: the sound card input, the window's side of the workers (RecordingLink),
// the tone detector's echoes (written beside the table whenever it is written) and the core's
// observation run, made at start-up and kept for the whole run. A start that the table's claim
// or the device refuses is said in a box. Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "eventlog/echo_log.h"
#include "recording/observation_run.h"
#include "recording/published_options.h"
#include "recording/recording_clock.h"

class QWidget;

namespace sky {

class Clock;
class Dialogs;
class EventLog;
class MainActions;
class RecordingLink;
class RecordingPanel;
class TIndicator;
class WaveInput;

class RecordingController {
 public:
  struct Parts {
    QWidget& window;  // the boxes' title
    Dialogs& dialogs;
    RecordingPanel& panel;
    MainActions& actions;
    SyncCall& sync;
    EventLog& log;
    const Clock& clock;
    SharedRecordingState& shared;
    // The options of auto-save and the shutdown and what they act on (the table controller).
    ObservationFrontEnd& frontEnd;
    // The dial, which may not exist (its picture could not be loaded).
    std::function<TIndicator*()> dial;
    // The mode label: caption, fuchsia or white.
    std::function<void(const char*, bool)> showMode;
    // Makes the sound input at the first start; empty: the default sound card.
    std::function<std::unique_ptr<WaveInput>()> makeInput;
  };
  explicit RecordingController(Parts parts);
  ~RecordingController();
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  // Starts recording at sampleRate; false (after the box that says why) when it did not start.
  bool Start(int sampleRate);
  // Ends the recording, serving the workers' calls while it waits.
  void Stop();
  bool Recording() const { return run_->Recording(); }
  // Audio the sound input dropped in the last recording, known once it has stopped.
  uint64_t LostAudioBytes() const;
  // What the workers tell the window (the level, the automatic level, lost audio).
  RecordingHost& Host() const;
  const RecordingLink& Link() const { return *link_; }
  // The clock the events are named by.
  const RecordingClock& EventClock() const { return clock_; }

  // The auto-save option changed: the next auto-save is one period from now.
  void RescheduleAutoSave() { run_->RescheduleAutoSave(); }
  // A tick of the auto-save timer (the table controller's): the auto-save or the shutdown that
  // is due, while recording.
  void TimerTick() { run_->TimerTick(); }
  // The next auto-save's UTC minute, -1 while none is due.
  int AutoSaveMinute() const { return run_->AutoSaveMinute(); }

 private:
  Parts p_;
  PublishedOptions options_;  // what the option controls show, for the recorder
  RecordingClock clock_;
  std::unique_ptr<RecordingLink> link_;
  std::unique_ptr<WaveInput> input_;
  // The tone detector's lines until the table is written; kept in memory only, as the rows are:
  // a killed window's table is its last save.
  EchoLog echoes_{/*journalLines=*/false};
  std::unique_ptr<ObservationRun> run_;
};

}  // namespace sky
