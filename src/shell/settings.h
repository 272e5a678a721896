// The options of the main window that survive a restart, the settings file that keeps them
// ("Skyecholog.ini"), and the snapshots that tell whether closing must ask to save them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/filter_choice.h"
#include "viewer/view_mode.h"

namespace sky {

// Resolved against the working folder once at start-up.
inline constexpr char kSettingsFileName[] = "Skyecholog.ini";

// Which detector finds the events, and the tone detector's options: a section of its own
// ("Tone_Detector"), written only when they are not the defaults.
enum class DetectorKind : uint8_t { kAmplitude, kTone };
struct DetectorSettings {
  DetectorKind kind = DetectorKind::kAmplitude;
  double toneHz = 1000;
  double thresholdDb = 11.5;
  double dopplerHz = 30;
  double minEchoSeconds = 0.03;

  bool operator==(const DetectorSettings&) const = default;
};

// The station's web page served by the window while it records: a section of its own
// ("Web_Server"), written only when it is not the default. The address is "[ADDR:]PORT" as the
// headless recorder's --http takes it; an empty token file means none.
struct WebServerSettings {
  bool enabled = false;
  std::string address = "8080";
  std::string tokenFile;

  bool operator==(const WebServerSettings&) const = default;
};

// Every persisted option as the window's controls hold it. The initial values are what a
// missing settings file gives. Spin values are kept within their controls' ranges.
struct Settings {
  int frequency = 44100;  // the checked sample-rate item: 11025, 22050 or 44100
  FilterChoice typeFilter = FilterChoice::kNone;
  bool filter = false;     // impulse-noise filter
  int filterLevel = 2;     // 1 soft, 2 middle, 3 hard
  bool autoLevel = true;   // automatic trigger level
  int autoLevelShift = 0;  // -25..15
  bool ignoreLongSignal = false;
  int timeIgnore = 3;  // seconds, 3..600
  int timeStop = 2;    // seconds, 1..4
  bool noSaveFiles = false;
  uint8_t triggerLevel = 20;  // the low 8 bits of the stored value, as the variable holds it
  bool autoFillChart = false;
  bool markerVisible = true;
  bool enableFillWave = false;
  ViewMode waveViewMode = ViewMode::kNone;  // the checked view item
  int contrastOfSpectrogramma = 10;         // 1..99
  bool deleteEventFiles = false;
  bool autoSave = false;
  int autoSavePeriod = 30;  // minutes, 5..60
  bool shutDownEnable = false;
  int dayIndex = 0;    // selected entry of the day list (day - 1), -1 for none
  int monthIndex = 0;  // month - 1, -1 for none
  int hourIndex = 0;   // hour, -1 for none
  DetectorSettings detector;
  WebServerSettings webServer;

  bool operator==(const Settings&) const = default;
};

struct SettingsLoadResult {
  // False when reading stopped early; error then holds the message for the error box and the
  // keys from the failing one on kept the values they had.
  bool complete = true;
  std::string error;
  // A value that was read but not taken, said so the user can be told; reading went on.
  std::string notice;
  // A value outside the range of its control, one line each naming the key, the value read and
  // the value used; reading went on.
  std::vector<std::string> rangeWarnings;
};

// A number of the tone section as it is written ("%g").
std::string FormatDetectorNumber(double value);

// Reads the keys in file order into settings. A missing file or key leaves the default of the
// key. Main thread.
SettingsLoadResult LoadSettings(const std::filesystem::path& path, Settings& settings);

// The trigger level a stored value gives once its control (1..127) holds it: both front ends use
// this, the window's spin control and the headless recorder alike.
uint8_t BoundTriggerLevelSetting(uint8_t level);

// Writes every key. The file is replaced as a whole, so a refused write leaves the old file
// untouched; the error is "Unable to write to <path>". Main thread.
bool SaveSettings(const std::filesystem::path& path, const Settings& settings,
                  std::string* error = nullptr);

// The options as they stood when the snapshot was taken, compared at closing. It holds the whole
// Settings, so every persisted option is part of it without being listed again here.
struct SettingsSnapshot {
  bool taken = false;  // a snapshot never taken differs from every taken one
  Settings options;

  bool operator==(const SettingsSnapshot&) const = default;
};

// Fills the snapshot from the options; the view mode stays as it was when none is chosen.
void TakeSettingsSnapshot(const Settings& settings, SettingsSnapshot& snapshot);

// True when nothing differs, except that the trigger level does not count when the saved
// snapshot had the automatic level on (it moves by itself then).
bool SameSettings(const SettingsSnapshot& current, const SettingsSnapshot& saved);

}  // namespace sky
