#include "shell/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/cp1251.h"
#include "common/sample_rate.h"
#include "shell/ini_file.h"

namespace sky {
namespace {

// Both spellings name one section (names match without regard to case); each key keeps the
// spelling it has always been written with.
constexpr char kRecord[] = "Record_Options";
constexpr char kRecordLower[] = "Record_options";
constexpr char kOther[] = "Other_Options";
constexpr char kDetector[] = "Tone_Detector";
constexpr char kWebServer[] = "Web_Server";

// A decimal number of the tone section; text that is none keeps the default and says so.
void ReadNumber(const IniFile& ini, const char* key, double& value, std::string& notice) {
  if (!ini.HasKey(kDetector, key)) return;
  const std::string text = ini.ReadString(kDetector, key, "");
  char* end = nullptr;
  const double read = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(read)) {
    value = read;
    return;
  }
  if (!notice.empty()) notice += "; ";
  notice += std::string(key) + " '" + Cp1251ToUtf8(text) + "' in [" + kDetector +
            "] is no number; " + FormatDetectorNumber(value) + " is used";
}

constexpr char kOscilloscope[] = "oscilloscope";
constexpr char kSpectrograph[] = "spectrograph";
constexpr char kSpectroscope[] = "spectroscope";

// A list selection from a stored number: outside the list there is no selection.
int ListIndex(int value, int first, int last) {
  return value >= first && value <= last ? value - first : -1;
}

const char* WaveViewWord(ViewMode mode) {
  switch (mode) {
    case ViewMode::kOscillogram:
      return kOscilloscope;
    case ViewMode::kSpectrogram:
      return kSpectrograph;
    case ViewMode::kSpectrum:
      return kSpectroscope;
    case ViewMode::kNone:
      break;
  }
  return "";
}

// The number of a control with a range: a value outside it is brought in and said so.
int InRange(int value, int low, int high, const char* key, const std::filesystem::path& path,
            SettingsLoadResult& result) {
  const int used = std::clamp(value, low, high);
  if (used != value) {
    result.rangeWarnings.push_back(std::string(key) + " " + std::to_string(value) + " in " +
                                   path.string() + " is outside " + std::to_string(low) + ".." +
                                   std::to_string(high) + ", the range of its control; " +
                                   std::to_string(used) + " is used");
  }
  return used;
}

// A list's entry from a stored number: outside the list no entry is chosen, and that is said.
int ListIndexSaid(int value, int first, int last, const char* key,
                  const std::filesystem::path& path, SettingsLoadResult& result) {
  const int index = ListIndex(value, first, last);
  if (index < 0) {
    result.rangeWarnings.push_back(std::string(key) + " " + std::to_string(value) + " in " +
                                   path.string() + " is outside " + std::to_string(first) + ".." +
                                   std::to_string(last) + "; no entry of its list is chosen");
  }
  return index;
}

}  // namespace

std::string FormatDetectorNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

SettingsLoadResult LoadSettings(const std::filesystem::path& path, Settings& settings) {
  SettingsLoadResult result;
  IniFile ini;
  // An unreadable file reads like a missing one: every key takes its default. The user is told,
  // for a FIFO, a device or a file far too large is never read at all.
  if (std::string reason; !ini.Load(path, &reason)) {
    result.notice = reason + "; every setting takes its default";
  }

  const std::string frequencyText = ini.ReadString(kRecord, "Frequency", "44100");
  int frequency = 0;
  if (!ParseIniInteger(frequencyText, frequency)) {
    result.complete = false;
    result.error = "'" + Cp1251ToUtf8(frequencyText) + "' is not a valid integer value";
    return result;
  }
  // Capture, filters and detection exist for the three rates only; another number is not taken.
  if (IsSampleRate(frequency)) {
    settings.frequency = frequency;
  } else {
    result.notice = "Frequency " + std::to_string(frequency) + " in " + path.string() +
                    " is not a supported sample rate (11025, 22050 or 44100); " +
                    std::to_string(settings.frequency) + " is used";
  }

  const int typeFilter = ini.ReadInteger(kRecordLower, "TypeFilter", 0);
  settings.typeFilter = typeFilter == 1   ? FilterChoice::kBandPass
                        : typeFilter == 2 ? FilterChoice::kReject50Hz
                                          : FilterChoice::kNone;
  settings.filter = ini.ReadSwitch(kRecord, "Filter", false);
  const int filterLevel = ini.ReadInteger(kRecordLower, "FilterLevel", 2);
  if (filterLevel >= 1 && filterLevel <= 3) {
    settings.filterLevel = filterLevel;
  } else {
    result.rangeWarnings.push_back("FilterLevel " + std::to_string(filterLevel) + " in " +
                                   path.string() + " is outside 1..3; " +
                                   std::to_string(settings.filterLevel) + " is used");
  }
  settings.autoLevel = ini.ReadSwitch(kRecord, "AutoLevel", true);
  settings.autoLevelShift = InRange(ini.ReadInteger(kRecordLower, "AutoLevelShift", 0), -25, 15,
                                    "AutoLevelShift", path, result);
  settings.ignoreLongSignal = ini.ReadSwitch(kRecord, "IgnoreLongSignal", false);
  settings.timeIgnore =
      InRange(ini.ReadInteger(kRecord, "TimeIgnore", 3), 3, 600, "TimeIgnore", path, result);
  settings.timeStop =
      InRange(ini.ReadInteger(kRecord, "TimeStop", 2), 1, 4, "TimeStop", path, result);
  settings.noSaveFiles = ini.ReadSwitch(kRecord, "NoSaveFiles", false);
  // The variable keeps the low 8 bits of what is stored; its control then holds it within 1..127.
  const int triggerLevel = ini.ReadInteger(kRecord, "TriggerLevel", 20);
  settings.triggerLevel = static_cast<uint8_t>(triggerLevel);
  if (triggerLevel < 1 || triggerLevel > 127) {
    result.rangeWarnings.push_back(
        "TriggerLevel " + std::to_string(triggerLevel) + " in " + path.string() +
        " is outside 1..127, the range of its control; " +
        std::to_string(BoundTriggerLevelSetting(settings.triggerLevel)) + " is used");
  }

  settings.autoFillChart = ini.ReadSwitch(kOther, "AutoFillChart", false);
  settings.markerVisible = ini.ReadSwitch(kOther, "MarkerVisible", true);
  settings.enableFillWave = ini.ReadSwitch(kOther, "EnableFillWave", false);
  const std::string view = ini.ReadString(kOther, "WaveViewMode", "");
  if (view == kOscilloscope) settings.waveViewMode = ViewMode::kOscillogram;
  if (view == kSpectrograph) settings.waveViewMode = ViewMode::kSpectrogram;
  if (view == kSpectroscope) settings.waveViewMode = ViewMode::kSpectrum;
  settings.contrastOfSpectrogramma = InRange(ini.ReadInteger(kOther, "ContrastOfSpectrogramma", 10),
                                             1, 99, "ContrastOfSpectrogramma", path, result);
  settings.deleteEventFiles = ini.ReadSwitch(kOther, "DeleteEventFiles", false);
  settings.autoSave = ini.ReadSwitch(kOther, "AutoSave", false);
  settings.autoSavePeriod =
      InRange(ini.ReadInteger(kOther, "AutoSavePeriod", 30), 5, 60, "AutoSavePeriod", path, result);
  settings.shutDownEnable = ini.ReadSwitch(kOther, "ShutDownEnable", false);
  settings.dayIndex = ListIndexSaid(ini.ReadInteger(kOther, "Day", 1), 1, 31, "Day", path, result);
  settings.monthIndex =
      ListIndexSaid(ini.ReadInteger(kOther, "Month", 1), 1, 12, "Month", path, result);
  settings.hourIndex =
      ListIndexSaid(ini.ReadInteger(kOther, "Hour", 0), 0, 23, "Hour", path, result);

  DetectorSettings& d = settings.detector;
  if (ini.HasKey(kDetector, "Detector")) {
    const std::string kind = ini.ReadString(kDetector, "Detector", "amplitude");
    if (kind == "tone") {
      d.kind = DetectorKind::kTone;
    } else if (kind == "amplitude") {
      d.kind = DetectorKind::kAmplitude;
    } else {
      if (!result.notice.empty()) result.notice += "; ";
      result.notice += "Detector '" + Cp1251ToUtf8(kind) + "' in [" + kDetector +
                       "] is neither amplitude nor tone; the amplitude trigger is used";
    }
  }
  ReadNumber(ini, "Tone", d.toneHz, result.notice);
  ReadNumber(ini, "ThresholdDb", d.thresholdDb, result.notice);
  ReadNumber(ini, "DopplerHz", d.dopplerHz, result.notice);
  ReadNumber(ini, "MinEcho", d.minEchoSeconds, result.notice);

  const WebServerSettings byDefault;
  WebServerSettings& web = settings.webServer;
  web.enabled = ini.ReadSwitch(kWebServer, "Enabled", byDefault.enabled);
  web.address = ini.ReadString(kWebServer, "Address", byDefault.address);
  web.tokenFile = ini.ReadString(kWebServer, "TokenFile", byDefault.tokenFile);
  return result;
}

uint8_t BoundTriggerLevelSetting(uint8_t level) {
  return static_cast<uint8_t>(std::clamp<int>(level, 1, 127));
}

bool SaveSettings(const std::filesystem::path& path, const Settings& settings, std::string* error) {
  const std::string failure = "Unable to write to " + path.string();
  IniFile ini;
  // Whatever else the file holds is kept, so a file that is there but unreadable is not replaced.
  if (!ini.Load(path)) {
    if (error) *error = failure;
    return false;
  }
  ini.WriteInteger(kRecord, "Frequency", settings.frequency);
  // TypeFilter holds the choice's number, as the reading above takes it back.
  static_assert(static_cast<int>(FilterChoice::kNone) == 0 &&
                static_cast<int>(FilterChoice::kBandPass) == 1 &&
                static_cast<int>(FilterChoice::kReject50Hz) == 2);
  ini.WriteInteger(kRecordLower, "TypeFilter", static_cast<int>(settings.typeFilter));
  ini.WriteSwitch(kRecord, "Filter", settings.filter);
  ini.WriteInteger(kRecordLower, "FilterLevel", settings.filterLevel);
  ini.WriteSwitch(kRecord, "AutoLevel", settings.autoLevel);
  ini.WriteInteger(kRecordLower, "AutoLevelShift", settings.autoLevelShift);
  ini.WriteSwitch(kRecord, "IgnoreLongSignal", settings.ignoreLongSignal);
  ini.WriteInteger(kRecord, "TimeIgnore", settings.timeIgnore);
  ini.WriteInteger(kRecord, "TimeStop", settings.timeStop);
  ini.WriteInteger(kRecord, "TriggerLevel", settings.triggerLevel);
  ini.WriteSwitch(kRecord, "NoSaveFiles", settings.noSaveFiles);
  ini.WriteSwitch(kOther, "AutoFillChart", settings.autoFillChart);
  ini.WriteSwitch(kOther, "MarkerVisible", settings.markerVisible);
  ini.WriteSwitch(kOther, "EnableFillWave", settings.enableFillWave);
  ini.WriteString(kOther, "WaveViewMode", WaveViewWord(settings.waveViewMode));
  ini.WriteInteger(kOther, "ContrastOfSpectrogramma", settings.contrastOfSpectrogramma);
  ini.WriteSwitch(kOther, "DeleteEventFiles", settings.deleteEventFiles);
  ini.WriteSwitch(kOther, "AutoSave", settings.autoSave);
  ini.WriteInteger(kOther, "AutoSavePeriod", settings.autoSavePeriod);
  ini.WriteSwitch(kOther, "ShutDownEnable", settings.shutDownEnable);
  ini.WriteInteger(kOther, "Day", settings.dayIndex + 1);
  ini.WriteInteger(kOther, "Month", settings.monthIndex + 1);
  ini.WriteInteger(kOther, "Hour", settings.hourIndex);
  // A file that never chose the tone detector stays as it was; once it has the section, every
  // save writes it, so that a return to the trigger (or to the defaults) is kept too.
  const DetectorSettings& d = settings.detector;
  if (d != DetectorSettings{} || ini.HasKey(kDetector, "Detector")) {
    ini.WriteString(kDetector, "Detector", d.kind == DetectorKind::kTone ? "tone" : "amplitude");
    ini.WriteString(kDetector, "Tone", FormatDetectorNumber(d.toneHz));
    ini.WriteString(kDetector, "ThresholdDb", FormatDetectorNumber(d.thresholdDb));
    ini.WriteString(kDetector, "DopplerHz", FormatDetectorNumber(d.dopplerHz));
    ini.WriteString(kDetector, "MinEcho", FormatDetectorNumber(d.minEchoSeconds));
  }
  // Likewise the web server's section.
  const WebServerSettings& web = settings.webServer;
  if (web != WebServerSettings{} || ini.HasKey(kWebServer, "Enabled")) {
    ini.WriteSwitch(kWebServer, "Enabled", web.enabled);
    ini.WriteString(kWebServer, "Address", web.address);
    ini.WriteString(kWebServer, "TokenFile", web.tokenFile);
  }
  if (!ini.Save(path)) {
    if (error) *error = failure;
    return false;
  }
  return true;
}

void TakeSettingsSnapshot(const Settings& settings, SettingsSnapshot& snapshot) {
  // With no view item checked the snapshot keeps the view it had.
  const ViewMode previousView = snapshot.options.waveViewMode;
  snapshot.options = settings;
  snapshot.taken = true;
  if (settings.waveViewMode == ViewMode::kNone) snapshot.options.waveViewMode = previousView;
}

bool SameSettings(const SettingsSnapshot& current, const SettingsSnapshot& saved) {
  if (!saved.options.autoLevel) return current == saved;
  // The automatic level moves the trigger level by itself; that alone is no change to save.
  SettingsSnapshot levelled = current;
  levelled.options.triggerLevel = saved.options.triggerLevel;
  return levelled == saved;
}

}  // namespace sky
