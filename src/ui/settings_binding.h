// The one place where the settings meet the widgets: the options applied to the controls with
// the side effects a user's action has (check boxes and spin buttons run their handlers, menu
// checks run nothing, the view-mode keys run the mode handlers), and read back from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "shell/settings.h"

namespace sky {

class MainActions;
class RecordingPanel;
class SignalView;

struct SettingsControls {
  RecordingPanel& panel;
  MainActions& actions;
  SignalView& signalView;  // the contrast control
  // The recording variables: SampleRate (with BurstWindow) and TriggerLevel.
  std::function<int()> sampleRate;
  std::function<void(int)> setSampleRate;
  std::function<uint8_t()> triggerLevel;
  std::function<void(uint8_t)> setTriggerLevel;
  // The handler of the view item for the mode (N16Click, N19Click or C1Click).
  std::function<void(ViewMode)> runViewHandler;
  // Contrast itself, after the contrast control took its position.
  std::function<void(int)> setContrast;
  // The fill mode of the oscillogram follows the check of its item.
  std::function<void(bool)> setFillMode;
  // The chart's value marks follow the check of "Отображать маркеры".
  std::function<void(bool)> showMarks;
  // The web server's address and token file, which no control shows (its switch is a menu item);
  // null: the defaults, and nothing to apply them to.
  std::function<WebServerSettings()> webServer;
  std::function<void(const WebServerSettings&)> setWebServer;
};

// LoadSettings: reads the file and applies every key in the file's order. A value that is no
// integer stops it before anything is applied; the result says so.
SettingsLoadResult LoadSettingsIntoControls(const std::filesystem::path& path,
                                            SettingsControls& controls);
void ApplySettings(const Settings& settings, SettingsControls& controls);

// The options as the controls and variables hold them now.
Settings ReadControls(const SettingsControls& controls);

// SaveSettings from the controls.
bool SaveSettingsFromControls(const std::filesystem::path& path, const SettingsControls& controls,
                              std::string* error);

// TakeSettingsSnapshot from the controls.
void TakeSnapshotOfControls(const SettingsControls& controls, SettingsSnapshot& snapshot);

}  // namespace sky
