/*
 * Turns the record command's arguments into a checked RecordArguments and lays them over the
 * settings loaded from the file. One pass from left to right converts and range-checks each value;
 * rules that join two options wait until the pass is over, so the options may come in any order.
 * An option that was left out stays unset, which is how ApplyOverrides knows to leave the file's
 * setting alone. RunRecord therefore parses first, loads the settings next and applies the
 * overrides last, so the command line wins.
 */
#include "cli/record_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "cli/option_once.h"
#include "cli/utc_text.h"
#include "common/sample_rate.h"
#include "recording/tone_detector.h"

namespace sky {

// The ranges and defaults here are plain text, while the checks below use numbers and constants of
// their own: a changed limit has to be changed in both places.
const char kRecordUsage[] =
    "usage: skyecholog-cli record --input SOURCE [options]\n"
    "\n"
    "Records events from SOURCE into a table and its audio folder.\n"
    "  --input SOURCE        a sound file (WAV or any format libsndfile reads), '-' for raw\n"
    "                        unsigned 8-bit mono on standard input at the configured rate,\n"
    "                        'default' for the default sound input, 'device:NAME' for another\n"
    "  --settings FILE       settings file (default Skyecholog.ini in the working folder)\n"
    "  --table FILE.evt      table to append to, or to create (default: noname.evt here)\n"
    "  --station-dir DIR     one table a UTC month, DIR/YYYY-MM.evt with its audio folder;\n"
    "                        the next month's table begins at its first event\n"
    "  --min-free MB         list events without their files while the audio folder's file\n"
    "                        system has less than MB MiB free, 0 for never (default 200\n"
    "                        with --station-dir, else 0)\n"
    "  --metrics FILE        rewrite FILE once a minute with the station's metrics in the\n"
    "                        Prometheus text format (for a node exporter's textfile collector)\n"
    "  --http [ADDR:]PORT    serve the station's web page and JSON API on ADDR (an IPv4\n"
    "                        address, default 127.0.0.1) and PORT while recording\n"
    "  --http-token FILE     the access token (16 to 256 letters, digits, - . _ ~) that every\n"
    "                        request must offer; required on any address but 127.0.0.1\n"
    "  --start-time T        UTC time of the first sample, YYYY-MM-DDTHH:MM:SSZ\n"
    "                        (default: the wall clock)\n"
    "  --realtime            pace a file at its own rate (auto-save and shutdown then work)\n"
    "  --duration SECONDS    stop after this much audio, in whole seconds (at least 1)\n"
    "  --rate N              11025, 22050 or 44100 samples per second\n"
    "  --trigger-level N     trigger level 1..127\n"
    "  --auto-level on|off   automatic trigger level\n"
    "  --stop-after N        seconds of quiet that close an event, 1..4\n"
    "  --pulse-filter MODE   off, soft, medium or hard: ignore short impulses\n"
    "  --filter KIND         none, bandpass (0.3..3.4 kHz) or notch50 (rejects 50 Hz hum)\n"
    "  --long-limit N|off    drop events of N seconds or more (3..600)\n"
    "  --no-audio-files      count and list events without writing their WAV files\n"
    "  --detector KIND       amplitude (the trigger level, the default) or tone: echoes of\n"
    "                        the carrier heard as a tone, measured in a narrow band around it,\n"
    "                        with lightning, bursts and aircraft rejected\n"
    "  --tone HZ             the carrier's audio frequency (default 1000; 200 Hz up to\n"
    "                        400 Hz below half the sample rate)\n"
    "  --tone-threshold DB   an echo's peak over the noise floor, 3..30 dB (default 11.5)\n"
    "  --doppler HZ          half-width of the band searched around the tone, 5..150 Hz\n"
    "                        (default 30)\n"
    "  --min-echo SECONDS    shorter echoes are not counted, 0..2 (default 0.03)\n";

namespace {

// Takes the text only if all of it is a decimal number that fits an int: "5s" stops short of the
// end, and "+5" or a leading space is refused by from_chars. The range is the caller's to check.
bool ParseInt(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Audio is taken a whole second at a time, so a duration counts its whole seconds; less than
// one would never be reached. The upper bound keeps the count exact in 64 bits.
bool ParseSeconds(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The comparisons also turn away "nan", which fails both, and "inf", which is above the bound. A
  // fraction passes: 2.9 is kept as it is, and RunRecord's cast makes it 2 buffers of one second.
  return ec == std::errc() && ptr == end && !text.empty() && value >= 1 && value <= 1e15;
}

// The options that take the next argument as their value. A new one needs an entry here and a
// branch in ParseRecordArguments; without the entry it is refused as unknown before its branch is
// reached.
constexpr std::string_view kValueOptions[] = {
    "--input",   "--settings",      "--table",      "--station-dir", "--min-free",
    "--metrics", "--http",          "--http-token", "--start-time",  "--duration",
    "--rate",    "--trigger-level", "--auto-level", "--stop-after",  "--pulse-filter",
    "--filter",  "--long-limit",    "--detector",   "--tone",        "--tone-threshold",
    "--doppler", "--min-echo"};

bool ParseNumber(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars reads "inf" and "nan" as numbers, hence the test for a finite one.
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

}  // namespace

// The result holds one of three things: help, an error text, or the arguments. The arguments are
// filled in a local and moved into the result only after the last check, so a caller never sees a
// half-read command line.
ParsedRecordArguments ParseRecordArguments(int argc, char** argv) {
  ParsedRecordArguments result;
  RecordArguments a;
  auto fail = [&result](const std::string& message) {
    result.error = message;
    return result;
  };
  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Takes effect when the pass reaches it: a mistake further left is reported instead, one
    // further right is not looked at.
    if (option == "--help" || option == "-h") {
      result.help = true;
      return result;
    }
    // Only words in an option's place get here, as values are stepped over below; the same text
    // may thus be a value and an option.
    if (option.starts_with("--") && GivenBefore(given, option)) {
      return fail("option " + std::string(option) + " given twice");
    }
    if (option == "--realtime") {
      a.realtime = true;
      continue;
    }
    if (option == "--no-audio-files") {
      a.noAudioFiles = true;
      continue;
    }
    if (!option.starts_with("--")) {
      return fail("unexpected argument '" + std::string(option) + "'");
    }
    // Asked before the value is fetched, so that a misspelt option at the end is called unknown
    // and not one that lacks a value.
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) ==
        std::end(kValueOptions)) {
      return fail("unknown option " + std::string(option));
    }
    if (i + 1 >= argc) return fail("option " + std::string(option) + " needs a value");
    // Taken whatever it looks like. That lets "--input -" name standard input, but also makes
    // "--table --rate" a table called "--rate".
    const std::string_view value = argv[++i];
    // Because empty values stop here, an empty input after the loop can only mean that --input was
    // not given.
    if (value.empty()) return fail("option " + std::string(option) + " needs a value");
    const std::string bad = "invalid value '" + std::string(value) + "' for " + std::string(option);
    int n = 0;
    if (option == "--input") {
      a.input = value;
    } else if (option == "--settings") {
      a.settingsPath = value;
    } else if (option == "--table") {
      a.tablePath = std::string(value);
    } else if (option == "--station-dir") {
      a.stationDir = std::string(value);
    } else if (option == "--min-free") {
      uint64_t mib = 0;
      const char* end = value.data() + value.size();
      const auto [ptr, ec] = std::from_chars(value.data(), end, mib);
      // The type is unsigned, so from_chars refuses "-1" instead of wrapping it round. With at
      // most 2^40 MiB the same amount in bytes is at most 2^60, which still fits 64 bits.
      if (ec != std::errc() || ptr != end || mib > (uint64_t{1} << 40)) {
        return fail(bad + " (expected a whole number of MiB)");
      }
      a.minFreeMiB = mib;
    } else if (option == "--metrics") {
      a.metricsPath = std::string(value);
    } else if (option == "--http") {
      std::string why;
      a.http = ParseListenAddress(value, &why);
      if (!a.http) return fail("--http " + why);
    } else if (option == "--http-token") {
      a.httpTokenFile = std::string(value);
    } else if (option == "--start-time") {
      a.startTime = ParseUtcText(value);
      if (!a.startTime) return fail(bad + " (expected YYYY-MM-DDTHH:MM:SSZ)");
    } else if (option == "--duration") {
      double seconds = 0;
      if (!ParseSeconds(value, seconds)) return fail(bad + " (expected at least 1 second)");
      a.durationSeconds = seconds;
    } else if (option == "--rate") {
      if (!ParseInt(value, n) || !IsSampleRate(n)) {
        return fail(bad + " (expected 11025, 22050 or 44100)");
      }
      a.rate = n;
    } else if (option == "--trigger-level") {
      if (!ParseInt(value, n) || n < 1 || n > 127) return fail(bad + " (expected 1..127)");
      a.triggerLevel = n;
    } else if (option == "--auto-level") {
      if (value != "on" && value != "off") return fail(bad + " (expected on or off)");
      a.autoLevel = value == "on";
    } else if (option == "--stop-after") {
      if (!ParseInt(value, n) || n < 1 || n > 4) return fail(bad + " (expected 1..4)");
      a.stopAfter = n;
    } else if (option == "--pulse-filter") {
      // The position is the level that is stored: off is 0, soft 1, medium 2 and hard 3. An
      // unknown word matches none and leaves the level unset, which is the error below.
      const char* modes[] = {"off", "soft", "medium", "hard"};
      a.pulseFilterLevel.reset();
      for (int k = 0; k < 4; ++k) {
        if (value == modes[k]) a.pulseFilterLevel = k;
      }
      if (!a.pulseFilterLevel) return fail(bad + " (expected off, soft, medium or hard)");
    } else if (option == "--filter") {
      if (value == "none") {
        a.typeFilter = FilterChoice::kNone;
      } else if (value == "bandpass") {
        a.typeFilter = FilterChoice::kBandPass;
      } else if (value == "notch50") {
        a.typeFilter = FilterChoice::kReject50Hz;
      } else {
        return fail(bad + " (expected none, bandpass or notch50)");
      }
    } else if (option == "--long-limit") {
      if (value == "off") {
        // 0 stands for off; it cannot be mistaken for a limit, as those begin at 3.
        a.longLimit = 0;
      } else if (ParseInt(value, n) && n >= 3 && n <= 600) {
        a.longLimit = n;
      } else {
        return fail(bad + " (expected 3..600 or off)");
      }
    } else if (option == "--detector") {
      if (value == "amplitude") {
        a.detector = DetectorKind::kAmplitude;
      } else if (value == "tone") {
        a.detector = DetectorKind::kTone;
      } else {
        return fail(bad + " (expected amplitude or tone)");
      }
    } else if (option == "--tone" || option == "--tone-threshold" || option == "--doppler" ||
               option == "--min-echo") {
      double number = 0;
      if (!ParseNumber(value, number)) return fail(bad + " (expected a number)");
      // Gives an empty text for a number inside the bounds, both ends included, else the message:
      // --tone 100 is answered with the bounds 200 and 22050 and the unit.
      auto within = [&](double lo, double hi, const char* unit) {
        return number >= lo && number <= hi
                   ? std::string()
                   : bad + " (expected " + FormatDetectorNumber(lo) + ".." +
                         FormatDetectorNumber(hi) + " " + unit + ")";
      };
      std::string outside;
      if (option == "--tone") {
        // 22050 is half of the highest sample rate, 44100. The rate in use is not known here, as
        // --rate may still follow or the settings file may decide it.
        outside = within(200, 22050, "Hz");
        // Stored before the verdict is looked at; an outside value goes no further, since the
        // error below returns without the arguments.
        a.toneHz = number;
      } else if (option == "--tone-threshold") {
        outside = within(kMinToneThresholdDb, kMaxToneThresholdDb, "dB");
        a.toneThresholdDb = number;
      } else if (option == "--doppler") {
        outside = within(kMinDopplerHz, kMaxDopplerHz, "Hz");
        a.dopplerHz = number;
      } else {
        outside = within(kMinToneSeconds, kMaxToneSeconds, "s");
        a.minEchoSeconds = number;
      }
      if (!outside.empty()) return fail(outside);
    } else {
      // Reached only by an option that is listed in kValueOptions but has no branch above.
      return fail("unknown option " + std::string(option));
    }
  }
  // These rules wait for the end of the loop, so that --http-token may stand before --http.
  if (a.input.empty()) return fail("--input is required");
  if (a.stationDir && a.tablePath) return fail("--table and --station-dir exclude each other");
  if (a.httpTokenFile && !a.http) return fail("--http-token needs --http");
  // Comes after the test that a token file has its --http; here the address itself decides whether
  // a token is required.
  if (a.http && a.http->NeedsToken() && !a.httpTokenFile) {
    return fail("--http on " + a.http->host +
                " may be reached from other machines: it needs --http-token FILE");
  }
  result.arguments = std::move(a);
  return result;
}

// The default depends on another option, so it is worked out here and not stored by the parser. A
// given 0 counts as given: --station-dir with --min-free 0 yields 0, not 200.
uint64_t MinFreeMiB(const RecordArguments& a) {
  if (a.minFreeMiB) return *a.minFreeMiB;
  return a.stationDir ? 200 : 0;
}

// Changes only what was given. The values were range-checked by the parser and are not checked
// again, so the narrowing to uint8_t is exact for 1..127.
void ApplyOverrides(const RecordArguments& a, Settings& s) {
  if (a.rate) s.frequency = *a.rate;
  if (a.triggerLevel) s.triggerLevel = static_cast<uint8_t>(*a.triggerLevel);
  if (a.autoLevel) s.autoLevel = *a.autoLevel;
  if (a.stopAfter) s.timeStop = *a.stopAfter;
  // One option sets two settings, the switch and the strength. "off" clears the switch and keeps
  // the file's strength; "medium" sets the switch and strength 2.
  if (a.pulseFilterLevel) {
    s.filter = *a.pulseFilterLevel != 0;
    if (*a.pulseFilterLevel != 0) s.filterLevel = *a.pulseFilterLevel;
  }
  if (a.typeFilter) s.typeFilter = *a.typeFilter;
  // Split in the same way: "off" (0) clears the switch and leaves the file's limit in place, while
  // 20 sets the switch and a limit of 20 seconds.
  if (a.longLimit) {
    s.ignoreLongSignal = *a.longLimit != 0;
    if (*a.longLimit != 0) s.timeIgnore = *a.longLimit;
  }
  // Can only turn the files off: without the option, the settings file decides.
  if (a.noAudioFiles) s.noSaveFiles = true;
  // Only --detector changes the kind; --tone and the other three set their numbers without
  // choosing the tone detector.
  if (a.detector) s.detector.kind = *a.detector;
  if (a.toneHz) s.detector.toneHz = *a.toneHz;
  if (a.toneThresholdDb) s.detector.thresholdDb = *a.toneThresholdDb;
  if (a.dopplerHz) s.detector.dopplerHz = *a.dopplerHz;
  if (a.minEchoSeconds) s.detector.minEchoSeconds = *a.minEchoSeconds;
}

}  // namespace sky
