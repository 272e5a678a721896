#include "ui/recording_link.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>

#include "eventlog/event_log.h"
#include "eventlog/history_log.h"
#include "recording/shared_state.h"
#include "shell/indicator.h"
#include "ui/actions.h"
#include "ui/recording_panel.h"
#include "ui/up_down.h"

namespace sky {

template <typename T, typename Read>
T RecordingLink::OnMainThread(Read read) {
  T value{};
  auto call = [&] { value = read(); };
  parts_.sync.Run(call);
  return value;
}

void RecordingLink::ShowLevel(uint32_t displayLevel) {
  if (TIndicator* dial = parts_.dial()) dial->SetLevel(static_cast<uint16_t>(displayLevel));
}

void RecordingLink::ShowRecorderMode(uint8_t recorderMode) {
  if (recorderMode == kWaiting) parts_.showMode(" Режим: Ожидание", false);
  if (recorderMode == kRecording) parts_.showMode(" Режим: Запись", true);
}

AutoLevelOptions RecordingLink::ReadAutoLevelOptions() {
  return {parts_.panel.AutoLevelCheckBox->isChecked(), parts_.panel.UpDown5->value()};
}

void RecordingLink::ApplyAutoLevel(uint8_t triggerLevel) {
  // The spin control's handler moves the dial's compare hand and keeps TriggerLevel.
  parts_.panel.UpDown3->setValue(triggerLevel);
  if (TIndicator* dial = parts_.dial()) dial->SetCompareLevel(triggerLevel);
}

void RecordingLink::ReportLostAudio(double lostSeconds, double) {
  std::string error;
  if (!AppendLostAudioHistory(parts_.log.Identity().TableDir, parts_.clock.NowUtc(), lostSeconds,
                              &error)) {
    qWarning("history log: %s", error.c_str());
  }
}

std::optional<FilterChoice> RecordingLink::ReadFilterChoice() {
  return OnMainThread<std::optional<FilterChoice>>([this]() -> std::optional<FilterChoice> {
    const MainActions& a = parts_.actions;
    if (a.N18->isChecked()) return FilterChoice::kNone;
    if (a.N03341->isChecked()) return FilterChoice::kBandPass;
    if (a.N501->isChecked()) return FilterChoice::kReject50Hz;
    return std::nullopt;
  });
}

PulseControls RecordingLink::ReadPulseOptions() {
  return OnMainThread<PulseControls>([this] { return parts_.panel.PulseOptions(); });
}

int RecordingLink::ReadStopAfter() {
  return OnMainThread<int>([this] { return parts_.panel.StopAfter(); });
}

LongSignalControls RecordingLink::ReadLongSignal() {
  return OnMainThread<LongSignalControls>([this] { return parts_.panel.LongSignal(); });
}

bool RecordingLink::ReadSaveOption() {
  return OnMainThread<bool>([this] { return parts_.panel.NoSaveFiles(); });
}

}  // namespace sky
