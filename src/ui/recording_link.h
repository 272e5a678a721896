// The window's side of a recording: what the capture worker and the level monitor ask of the
// window (the option controls, the dial, the mode label, the automatic level, lost audio). Each
// call comes on a worker and is run on the main thread through the synchronised calls.
#pragma once

#include <functional>

#include "recording/recorder_options.h"
#include "recording/recording_session.h"

namespace sky {

class EventLog;
class MainActions;
class RecordingPanel;
class TIndicator;
class Clock;

class RecordingLink final : public RecordingHost, public RecorderOptionSource {
 public:
  struct Parts {
    RecordingPanel& panel;
    MainActions& actions;
    SyncCall& sync;
    EventLog& log;
    const Clock& clock;
    // The dial, which may not exist (its picture could not be loaded).
    std::function<TIndicator*()> dial;
    // The mode label: caption, fuchsia or white.
    std::function<void(const char*, bool)> showMode;
  };
  explicit RecordingLink(Parts parts) : parts_(std::move(parts)) {}

  // Level monitor, inside a synchronised call (so on the main thread).
  void ShowLevel(uint32_t displayLevel) override;
  void ShowRecorderMode(uint8_t recorderMode) override;
  AutoLevelOptions ReadAutoLevelOptions() override;
  void ApplyAutoLevel(uint8_t triggerLevel) override;
  // Capture worker, inside a synchronised call.
  void ReportLostAudio(double lostSeconds, double totalLostSeconds) override;

  // Capture worker: each read runs on the main thread while the worker waits.
  std::optional<FilterChoice> ReadFilterChoice() override;
  PulseControls ReadPulseOptions() override;
  int ReadStopAfter() override;
  LongSignalControls ReadLongSignal() override;
  bool ReadSaveOption() override;

 private:
  template <typename T, typename Read>
  T OnMainThread(Read read);
  Parts parts_;
};

}  // namespace sky
