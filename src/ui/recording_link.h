// The window's side of a recording: the option controls published as one value whenever one of
// them changes (the recorder reads the latest without asking the window), and what the workers
// tell the window (the dial, the mode label, the automatic level, lost audio), each run on the
// main thread through the synchronised calls.
#pragma once

#include <atomic>
#include <functional>

#include "recording/published_options.h"
#include "recording/recording_session.h"

namespace sky {

class EventLog;
struct SharedRecordingState;
class MainActions;
class RecordingPanel;
class TIndicator;
class Clock;

class RecordingLink final : public RecordingHost {
 public:
  struct Parts {
    RecordingPanel& panel;
    MainActions& actions;
    SyncCall& sync;
    EventLog& log;
    const Clock& clock;
    PublishedOptions& options;
    // Holds the trigger level; the control and the dial only show it.
    const SharedRecordingState& shared;
    // The dial, which may not exist (its picture could not be loaded).
    std::function<TIndicator*()> dial;
    // The mode label: caption, fuchsia or white.
    std::function<void(const char*, bool)> showMode;
  };
  // Main thread. Publishes the controls' options now and after every change of an option control.
  explicit RecordingLink(Parts parts);

  // Main thread: the recording options as the controls show them.
  RecordingOptions OptionsOfControls() const;

  // Level monitor, inside a synchronised call (so on the main thread).
  void ShowLevel(uint32_t displayLevel) override;
  void ShowRecorderMode(RecorderMode recorderMode) override;
  void ApplyAutoLevel(uint8_t triggerLevel) override;
  // Capture worker, inside a synchronised call.
  void ReportLostAudio(double lostSeconds, double totalLostSeconds) override;

  // Any thread: the level the dial shows, and the audio lost in the latest recording.
  uint32_t CurrentLevel() const { return level_.load(); }
  double LostSeconds() const { return lostSeconds_.load(); }

 private:
  void PublishOptions();
  void WatchOptionControls();
  Parts parts_;
  std::atomic<uint32_t> level_{0};
  std::atomic<double> lostSeconds_{0};
};

}  // namespace sky
