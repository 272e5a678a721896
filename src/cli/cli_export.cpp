// skyecholog-cli export: the hourly counts of a table file in the formats radio meteor observers
// publish (monthly RMOB .dat lists and colorgramme .TXT tables) and the events as CSV.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/absolute_path.h"
#include "cli/command_registry.h"
#include "cli/option_once.h"
#include "common/safe_file.h"
#include "eventlog/echo_log.h"
#include "platform/surface_png.h"
#include "statistics/event_time_error.h"
#include "statistics/hourly_counts.h"
#include "statistics/station_file.h"
#include "statistics/table_exports.h"
#include "statistics/table_rows_file.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Turns one table file into the chosen export files, with writing as the last step: the arguments
// fill an ExportRequest, the station file and observer name complete it, the rows are read, and
// BuildExports makes the files in memory. The echo measurements join the same list here, since
// they come from a second file beside the table. A failure up to that point leaves the output
// folder untouched. A wrong command line ends with status 2 through Usage, a failed run with 1
// through Fail.
constexpr char kUsage[] =
    "--rmob-dat|--rmob-txt|--colorgramme|--csv|--echoes TABLE.evt [options]  hourly counts for "
    "RMOB, events as CSV";

constexpr char kHelp[] =
    "usage: skyecholog-cli export --rmob-dat|--rmob-txt|--colorgramme|--csv|--echoes... TABLE.evt\n"
    "                             [--observer NAME]\n"
    "                             [--station FILE] [--out DIR] [--force]\n"
    "\n"
    "  --rmob-dat       RMOB-YYYYMM.dat for each month: \"YYYYMMDDHH , HH , count\" per hour\n"
    "  --rmob-txt       NAME_MMYYYYrmob.TXT for each month: days by hours, \"???\" where the\n"
    "                   table has no observation, then the station footer\n"
    "  --colorgramme    NAME_MMYYYY.png for each month: days by UTC hours, each hour coloured\n"
    "                   by its count (the counts of the .TXT file), grey where not observed\n"
    "  --csv            TABLE.csv: number, UTC start, duration in seconds, audio file\n"
    "  --echoes         TABLE.echoes.csv for a table recorded with the tone detector: the\n"
    "                   measurements of its events (those still in the table) and the\n"
    "                   interference rejected, from the file the recorder wrote beside it\n"
    "  --observer NAME  observer name of the .TXT and .png files (letters, digits, _ - .)\n"
    "  --station FILE   \"Key = Value\" lines for the .TXT footer: Observer, Country, City,\n"
    "                   Longitude, Latitude, Altitude, Frequency, Antenna, Azimut Antenna,\n"
    "                   Elevation Antenna, Pre-Amplifier, Lna, RF Receiver, Observing Method,\n"
    "                   Computer Type, Remarks\n"
    "  --out DIR        folder for the files (default: the table's folder)\n"
    "  --force          replace files that exist already (otherwise nothing is written)\n"
    "\n"
    "Within a month the hours from its first to its last event count as observed.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "skyecholog-cli export: %s\n\n%s", problem, kHelp);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "skyecholog-cli export: %s\n", message.c_str());
  return 1;
}

// The first event whose start cannot be read back, as " (event N 'NAME')", the name left out
// when the message has it already; the exports stop at it without saying which it is. A row
// whose number cell is blank (a table edited elsewhere) is named by its place, " (row R ...)".
std::string FirstBadEvent(const EventRows& rows, std::string_view message) {
  // Parses the names again in table order and stops at the first that throws, so the cost of a
  // second pass falls only on a failed export. If every name parses, the result is empty and the
  // message stands alone.
  for (size_t index = 0; index < rows.size(); ++index) {
    const EventRowView row = rows[index];
    try {
      ParseEventStart(row[kNameColumn]);
    } catch (const EventTimeError&) {
      const std::string_view number = row[kNumberColumn];
      // The number cell may be padded with blanks: "  12" gives "event 12", while an empty or
      // all-blank cell in the third row gives "row 3".
      const bool numbered = number.find_first_not_of(' ') != std::string_view::npos;
      std::string where = numbered
                              ? "event " + std::string(number.substr(number.find_first_not_of(' ')))
                              : "row " + std::to_string(index + 1);
      const std::string quoted = "'" + std::string(row[kNameColumn]) + "'";
      if (message.find(quoted) == std::string_view::npos) where += " " + quoted;
      return " (" + where + ")";
    }
  }
  return {};
}

int RunExport(int argc, char** argv) {
  ExportRequest request;
  const char* tableArg = nullptr;
  const char* stationArg = nullptr;
  const char* outArg = nullptr;
  bool observerGiven = false;
  bool force = false;
  std::vector<std::string_view> given;
  bool echoes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but comes last fails its own branch and falls through to the
    // "-" branch, which reports the missing value. A value is taken whatever it looks like: in
    // "--out --csv" the folder is "--csv".
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", kHelp);
      return 0;
    } else if (arg.starts_with("--") && GivenBefore(given, arg)) {
      // Tested ahead of the single options, so a repeated switch such as --csv is refused as well
      // as a repeated value.
      return Usage(("option " + std::string(arg) + " given twice").c_str());
    } else if (arg == "--rmob-dat") {
      request.rmobDat = true;
    } else if (arg == "--rmob-txt") {
      request.rmobTxt = true;
    } else if (arg == "--colorgramme") {
      request.colorgramme = true;
    } else if (arg == "--csv") {
      request.csv = true;
    } else if (arg == "--echoes") {
      echoes = true;
    } else if (arg == "--force") {
      force = true;
    } else if (arg == "--observer" && hasValue) {
      request.observer = argv[++i];
      observerGiven = true;
    } else if (arg == "--station" && hasValue) {
      stationArg = argv[++i];
    } else if (arg == "--out" && hasValue) {
      outArg = argv[++i];
    } else if (arg.starts_with("-")) {
      // A table whose name starts with "-" ends here too; written as "./-name" it is accepted.
      return Usage(("unknown option or missing value: " + std::string(arg)).c_str());
    } else if (tableArg) {
      return Usage("one table file only");
    } else {
      tableArg = argv[i];
    }
  }
  if (!tableArg || *tableArg == '\0') return Usage("no table file given");
  // echoes is tested apart because it is not part of the request: BuildExports knows nothing of
  // it.
  if (!request.rmobDat && !request.rmobTxt && !request.colorgramme && !request.csv && !echoes) {
    return Usage("choose at least one of --rmob-dat, --rmob-txt, --colorgramme, --csv, --echoes");
  }

  if (stationArg) {
    std::string text, error;
    if (!ReadWholeFile(stationArg, text, &error, kMaxStationFileBytes)) return Fail(error);
    if (!ParseStationFile(text, request.station, &error)) {
      return Fail(std::string(stationArg) + ": " + error);
    }
  }
  // Tests the flag and not the text, so an --observer on the command line wins over the station
  // file even when it is empty.
  if (!observerGiven) request.observer = request.station.Value("Observer");
  const bool needsObserver = request.rmobTxt || request.colorgramme;
  // A name from the command line is checked whatever the format, one from the station file only
  // when a .TXT or .png will use it; a bad Observer line therefore does not stop a plain --csv.
  if ((observerGiven || needsObserver) && !IsValidObserverName(request.observer)) {
    return Fail(request.observer.empty()
                    ? std::string(request.rmobTxt ? "--rmob-txt" : "--colorgramme") +
                          " needs an observer name (--observer or Observer in the station file)"
                    : "observer name '" + request.observer +
                          "' may hold only ASCII letters, digits, '_', '-' and '.'");
  }

  std::error_code ec;
  // Made absolute first so that parent_path() names a real folder: a bare "T.evt" run in /data
  // gives /data, where the relative path would give an empty one.
  request.tablePath = AbsolutePath(tableArg);
  request.outDir = outArg ? AbsolutePath(outArg) : request.tablePath.parent_path();
  if (ec || !fs::is_directory(request.outDir, ec)) {
    return Fail(request.outDir.string() + " is not a folder");
  }

  EventRows rows;
  std::string message;
  if (!ReadTableRows(request.tablePath, rows, &message)) {
    return Fail(std::string(tableArg) + ": " + message);
  }
  std::vector<ExportFile> files;
  try {
    // One unreadable event name abandons the whole export, even the months before it, as no file
    // has been written yet.
    files = BuildExports(rows, request);
  } catch (const EventTimeError& e) {
    return Fail(std::string(tableArg) + ": " + e.what() + "; nothing was written" +
                FirstBadEvent(rows, e.what()));
  }
  if (echoes) {
    const fs::path source = EchoFilePath(request.tablePath);
    std::string text;
    if (!fs::exists(source, ec)) {
      return Fail(source.string() + " is missing: the table was not recorded with the tone " +
                  "detector; nothing was written");
    }
    if (!ReadWholeFile(source, text, &message)) return Fail(message + "; nothing was written");
    // Keyed by event name, so measurements can be matched to the rows still in the table; equal
    // names collapse into one entry. std::less<> permits lookups by string_view without building a
    // string.
    std::set<std::string, std::less<>> names;
    for (const EventRowView row : rows) names.emplace(row[kNameColumn]);
    files.push_back({request.outDir / source.filename(), EchoesOfEvents(text, names)});
  }
  // Pictures are encoded in a loop of their own before the first write, so one that fails cannot
  // leave half a set of files behind.
  for (ExportFile& file : files) {
    if (file.picture && !EncodePng(*file.picture, file.bytes)) {
      return Fail(file.path.string() + ": the picture could not be encoded; nothing was written");
    }
  }
  std::vector<fs::path> written;
  const bool ok = WriteExports(files, force, written, &message);
  // Printed before the result is looked at, so that paths reported as written are listed even when
  // a later file failed.
  for (const fs::path& path : written) std::printf("%s\n", path.c_str());
  return ok ? 0 : Fail(message);
}

// Registers the command while the program's static objects are constructed; kUsage, being
// constexpr, is ready by then.
const CommandRegistrar kRegistrar({"export", kUsage, RunExport});

}  // namespace
}  // namespace sky
