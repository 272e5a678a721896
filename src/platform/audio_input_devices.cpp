/*
 * Lists the sound inputs Qt reports and finds one by name, taking a new list at each search.
 */
#include "platform/audio_input_devices.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace sky {

std::vector<AudioInputInfo> ListAudioInputs() {
  const QAudioDevice standard = QMediaDevices::defaultAudioInput();
  std::vector<AudioInputInfo> inputs;
  for (const QAudioDevice& d : QMediaDevices::audioInputs()) {
    // isDefault() is not reliable on every backend; the default input's id is.
    inputs.push_back({d.id().toStdString(), d.description().toStdString(),
                      !standard.isNull() && d.id() == standard.id()});
  }
  return inputs;
}

std::optional<AudioInputInfo> FindAudioInput(const std::string& name) {
  const auto inputs = ListAudioInputs();
  if (name.empty() || name == "default") {
    for (const auto& i : inputs) {
      if (i.isDefault) return i;
    }
    // No input is marked as the default, so the first one listed stands in.
    if (!inputs.empty()) return inputs.front();
    return std::nullopt;
  }
  for (const auto& i : inputs) {
    if (i.id == name) return i;
  }
  // Descriptions are compared only after every id has failed, so an id match wins over an earlier
  // input with that description; of equal descriptions the first listed wins.
  for (const auto& i : inputs) {
    if (i.description == name) return i;
  }
  return std::nullopt;
}

}  // namespace sky
