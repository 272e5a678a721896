// skyecholog-cli record: the headless recorder. Records from a sound file, standard input or a
// sound card into a table and its audio folder, one output line per counted event. The steps
// are in record_*: choosing the input, preparing the table, the two recording loops and the end.
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "cli/absolute_path.h"
#include "cli/command_registry.h"
#include "cli/headless_host.h"
#include "cli/main_thread_wakeup.h"
#include "cli/record_arguments.h"
#include "cli/record_error.h"
#include "cli/record_finish.h"
#include "cli/record_input.h"
#include "cli/record_loops.h"
#include "cli/record_observation.h"
#include "cli/record_row_printer.h"
#include "cli/record_signals.h"
#include "cli/record_station.h"
#include "cli/record_table_setup.h"
#include "cli/record_web.h"
#include "cli/settings_option_source.h"
#include "common/durability_rounds.h"
#include "common/safe_file.h"
#include "eventlog/echo_log.h"
#include "eventlog/naming_journal.h"
#include "eventlog/recording_claim.h"
#include "recording/observation_run.h"
#include "recording/recording_clock.h"
#include "recording/sync_call.h"
#include "recording/tone_echo_line.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// What becomes of the tone detector's measurements, on the host's side of each row append: a
// line of the echoes file each, the rejected ones counted for the metrics, the kept events
// told to the web page (null: none).
auto ToneMeasurementsTo(EventLog& log, EchoLog& echoes, HeadlessHost& host, RecordWeb* web) {
  return [&log, &echoes, &host, web](const ToneMeasurement& m, std::string_view name) {
    const ToneFinding& f = m.finding;
    echoes.Add(log.Identity().TablePath(), EchoLineOf(m, name));
    if (!f.kept) host.CountRejected(f.kind);
    if (web && f.kept && !name.empty()) {
      web->Measured(name, {EchoClassName(f.kind), f.peakSnrDb, f.dopplerHz});
    }
  };
}

// Each file that could not be synced, said once on standard error (a failing disk fails every
// round).
std::function<void(const std::string&, int)> SyncFailureReport() {
  return [said = std::set<std::string>()](const std::string& path, int error) mutable {
    if (said.insert(path).second) {
      RecordError(path + ": cannot be put on the disk: " + std::strerror(error));
    }
  };
}

// The settings file with the command line's overrides; the history gets its warnings later.
RecordRefusal LoadRecordSettings(const RecordArguments& args, Settings& settings,
                                 SettingsLoadResult& loaded) {
  const fs::path settingsPath = AbsolutePath(args.settingsPath);
  loaded = LoadSettings(settingsPath, settings);
  if (!loaded.complete) {
    RecordError(settingsPath.string() + ": " + loaded.error);
    return 1;
  }
  if (!loaded.notice.empty()) RecordError(loaded.notice);
  for (const std::string& warning : loaded.rangeWarnings) RecordError(warning);
  ApplyOverrides(args, settings);
  return std::nullopt;
}

int RunRecord(int argc, char** argv) {
  const ParsedRecordArguments parsed = ParseRecordArguments(argc, argv);
  if (parsed.help) {
    std::fputs(kRecordUsage, stdout);
    return 0;
  }
  if (!parsed.arguments) {
    RecordError(parsed.error);
    std::fputs("'skyecholog-cli record --help' lists the options.\n", stderr);
    return 2;
  }
  const RecordArguments& args = *parsed.arguments;

  Settings settings;
  SettingsLoadResult loaded;
  if (const RecordRefusal refused = LoadRecordSettings(args, settings, loaded)) return *refused;
  if (std::string reason; args.metricsPath && !MayReplaceFile(*args.metricsPath, &reason)) {
    RecordError("--metrics " + reason);
    return 1;
  }

  RecordingInputChoice choice;
  if (const RecordRefusal refused = ChooseRecordInput(args.input, choice)) return *refused;
  const bool realTime = RecordsInRealTime(choice, args.realtime);
  // Only the sound card and the paced services (the power-off call) need Qt's event machinery.
  int qtArgc = 1;
  std::optional<QCoreApplication> app;
  if (realTime) app.emplace(qtArgc, argv);

  RecordingClock clock(args.startTime);
  const MainThreadWakeup wakeup;
  std::atomic<bool> inputEnded{false};
  OpenedRecordInput opened;
  if (const RecordRefusal refused = OpenRecordInput(
          choice, args.input, settings, realTime,
          [&inputEnded, &wakeup] {
            inputEnded.store(true);
            wakeup.Wake();
          },
          opened)) {
    return *refused;
  }
  RecordingInput& input = *opened.input;

  // The syncs of the event files and of the journals, gathered into rounds: a kill loses
  // nothing written, a power cut at most the last second or so. Outlives all that use it.
  DurabilityRounds rounds;
  rounds.OnSyncFailed(SyncFailureReport());
  EventLog log(fs::current_path());
  RecordStation station(args, log, clock, RecordError, rounds);
  // Held until the process ends, after the table's last save (without --station-dir).
  std::unique_ptr<RecordingClaim> claim;
  RecordTableResult table;
  // Every row appended, on the disk at once (without --station-dir; the station keeps its own).
  std::unique_ptr<RowJournal> journal;
  if (const RecordRefusal refused =
          args.stationDir ? PrepareStationTable(station, log)
                          : PrepareOwnTable(args, log, claim, table, journal, rounds)) {
    return *refused;
  }

  SharedRecordingState shared;
  shared.triggerLevel.store(BoundTriggerLevelSetting(settings.triggerLevel));
  const PublishedOptions options(RecordingOptionsFromSettings(settings));
  HeadlessHost host(clock, [&log] { return log.Identity().TableDir; });
  LockedSyncCall sync;
  RowPrinter printer(log.Table(), ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1);
  // Beside the journal: an event file that a kill leaves without its row still gets one.
  NamingJournal naming(&rounds);
  HeadlessObservation frontEnd(
      {settings, log, sync, clock,
       [&]() -> RowJournal* { return args.stationDir ? station.Journal() : journal.get(); },
       StopRequested(), &rounds});
  ObservationRun run({log, options, host, sync, shared, clock, station.Chooser(), station.Guard(),
                      &naming, &rounds},
                     frontEnd, TableClaimSpan::kByFrontEnd);
  frontEnd.StopsRecordingOf(run);
  std::unique_ptr<RecordWeb> web;
  if (args.http) {
    std::string webError;
    web = RecordWeb::Start({*args.http, args.httpTokenFile}, log, host, shared, clock, &webError);
    if (!web) {
      RecordError(webError);
      RemoveNewFolder(table);
      return 1;
    }
  }

  std::atomic<bool> limitReached{false};
  TableRecordingInput recording;
  recording.wave = &input.Input();
  recording.sampleRate = input.SampleRate();
  recording.streamLength = [&input] { return input.StreamLength(); };
  EchoLog echoes(/*journalLines=*/true, &rounds);
  if (opened.tone) {
    station.SetToneDetector(true);
    log.SetEchoLog(&echoes);
    recording.onToneMeasurement = ToneMeasurementsTo(log, echoes, host, web.get());
  }
  if (args.durationSeconds) {
    recording.maxBuffers = static_cast<uint64_t>(*args.durationSeconds);
    recording.onLimitReached = [&limitReached, &wakeup] {
      limitReached.store(true);
      wakeup.Wake();
    };
  }

  InstallStopSignals(wakeup);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const RecordLoopParts loop{run,      station,    log,          sync,
                             host,     shared,     input,        recording,
                             wakeup,   inputEnded, limitReached, loaded.rangeWarnings,
                             realTime, terminal};
  if (!realTime) {
    // A file or standard input as fast as it can be read: one thread does it all.
    RecordAsFastAsRead(loop);
  } else if (!RecordInRealTime(loop)) {
    RemoveNewFolder(table);
    return 1;
  }
  NoWakeOnStop();
  return FinishRecord(log, host, run.Recorder(), terminal, station, args.stationDir.has_value(),
                      journal, rounds);
}

const CommandRegistrar registrar(
    {"record", "--input SOURCE [options]  record events from a sound file, stdin or a sound card",
     RunRecord});

}  // namespace
}  // namespace sky
