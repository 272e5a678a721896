/*
 * Carries option values from the window's controls to the recorder, and the workers' reports from
 * the recorder to the window. A change of an option control rebuilds the whole RecordingOptions
 * value and publishes it, so the recorder never has to touch a widget. The level and the lost time
 * are also kept in atomics, which other threads may read while the main thread writes them.
 */
#include "ui/recording_link.h"

#include <QDebug>

#include "common/mode_captions.h"
#include "eventlog/event_log.h"
#include "eventlog/history_log.h"
#include "recording/shared_state.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/recording_panel.h"

namespace sky {

RecordingLink::RecordingLink(Parts parts) : parts_(std::move(parts)) {
  // The signals tell only of later changes, so the starting state is published by hand.
  WatchOptionControls();
  PublishOptions();
}

RecordingOptions RecordingLink::OptionsOfControls() const {
  const RecordingPanel& panel = parts_.panel;
  RecordingOptions options;
  // The filter comes from the window's actions, the rest from the panel.
  options.filter = parts_.actions.CheckedFilter();
  options.pulse = panel.PulseOptions();
  options.stopAfter = panel.StopAfter();
  options.longSignal = panel.LongSignal();
  options.noSaveFiles = panel.NoSaveFiles();
  options.autoLevel = panel.AutoLevel();
  options.toneDetector = panel.ToneDetector();
  options.tone = panel.Tone();
  return options;
}

void RecordingLink::PublishOptions() { parts_.options.Publish(OptionsOfControls()); }

void RecordingLink::WatchOptionControls() {
  RecordingPanel& p = parts_.panel;
  auto publish = [this] { PublishOptions(); };
  // The link is no QObject, so the panel serves as the connections' context and they end with it.
  QObject::connect(&parts_.actions, &MainActions::filterChanged, &p, publish);
  QObject::connect(&p, &RecordingPanel::optionsChanged, &p, publish);
}

void RecordingLink::ShowLevel(uint32_t displayLevel) {
  level_.store(displayLevel);
  // The atomic keeps all 32 bits; the dial takes the low 16.
  if (TIndicator* dial = parts_.dial()) dial->SetLevel(static_cast<uint16_t>(displayLevel));
}

void RecordingLink::ShowRecorderMode(RecorderMode recorderMode) {
  // Another mode leaves the label as it was.
  if (recorderMode == RecorderMode::kWaiting) parts_.showMode(kModeWaiting, false);
  if (recorderMode == RecorderMode::kRecording) parts_.showMode(kModeRecording, true);
}

void RecordingLink::ApplyAutoLevel(uint8_t) {
  // The level monitor has already moved TriggerLevel. The control and the dial show the level as
  // it is now, which a user's edit may have changed since, and write nothing back.
  const uint8_t level = parts_.shared.triggerLevel.load();
  // The panel holds back triggerLevelEdited during this call, so showing the level is not taken
  // for a user's edit.
  parts_.panel.ShowTriggerLevel(level);
  if (TIndicator* dial = parts_.dial()) dial->SetCompareLevel(level);
}

void RecordingLink::ReportLostAudio(double lostSeconds, double totalLostSeconds) {
  // The running total is kept for LostSeconds, while the history line gets this loss alone. A
  // history that cannot be written is only warned about.
  lostSeconds_.store(totalLostSeconds);
  std::string error;
  if (!AppendLostAudioHistory(parts_.log.Identity().TableDir, parts_.clock.NowUtc(), lostSeconds,
                              &error)) {
    qWarning("history log: %s", error.c_str());
  }
}

}  // namespace sky
