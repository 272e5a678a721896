// The command line of `skyecholog-cli record`: where the audio comes from, which settings and
// table to use, and the options that override single settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/settings.h"
#include "web/listen_address.h"

namespace sky {

struct RecordArguments {
  std::string input;  // a sound file, "-" for raw 8-bit on stdin, "default" or "device:NAME"
  std::string settingsPath = kSettingsFileName;
  std::optional<std::string> tablePath;  // default: the unnamed table in the working folder
  // A station: one table a UTC month in this folder, in place of tablePath.
  std::optional<std::string> stationDir;
  // Event files are held back while their file system has less free (MiB); 0 is off.
  std::optional<uint64_t> minFreeMiB;
  std::optional<std::string> metricsPath;  // rewritten once a minute
  // The web page and API while recording, and the token a request must offer.
  std::optional<ListenAddress> http;
  std::optional<std::string> httpTokenFile;
  std::optional<int64_t> startTime;  // UTC seconds of the first sample
  bool realtime = false;
  std::optional<double> durationSeconds;

  // Overrides of single settings.
  std::optional<int> rate;
  std::optional<int> triggerLevel;
  std::optional<bool> autoLevel;
  std::optional<int> stopAfter;
  std::optional<int> pulseFilterLevel;  // 0 off, 1 soft, 2 medium, 3 hard
  std::optional<FilterChoice> typeFilter;
  std::optional<int> longLimit;  // 0 off, else seconds
  bool noAudioFiles = false;
  // The detector and the tone detector's options (checked against the rate once it is known).
  std::optional<DetectorKind> detector;
  std::optional<double> toneHz;
  std::optional<double> toneThresholdDb;
  std::optional<double> dopplerHz;
  std::optional<double> minEchoSeconds;
};

struct ParsedRecordArguments {
  std::optional<RecordArguments> arguments;  // empty when the command line is wrong or --help
  std::string error;                         // names the option and what is wrong
  bool help = false;
};

// The disk guard's minimum when --min-free is not given: 200 MiB for a station, else off.
uint64_t MinFreeMiB(const RecordArguments& arguments);

// argv[0] is the command name.
ParsedRecordArguments ParseRecordArguments(int argc, char** argv);

// The settings as the command line changes them.
void ApplyOverrides(const RecordArguments& arguments, Settings& settings);

extern const char kRecordUsage[];

}  // namespace sky
