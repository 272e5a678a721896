// skyecholog-cli record: the headless recorder. Records from a sound file, standard input or a
// sound card into a table and its audio folder, one output line per counted event.
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/absolute_path.h"
#include "cli/command_registry.h"
#include "cli/headless_host.h"
#include "cli/main_thread_wakeup.h"
#include "cli/record_arguments.h"
#include "cli/record_station.h"
#include "cli/record_status.h"
#include "cli/record_table.h"
#include "cli/record_table_writer.h"
#include "cli/record_web.h"
#include "cli/settings_option_source.h"
#include "common/safe_file.h"
#include "eventlog/autosave_event_log.h"
#include "eventlog/autosave_timer.h"
#include "eventlog/echo_log.h"
#include "eventlog/first_save.h"
#include "eventlog/history_log.h"
#include "eventlog/naming_journal.h"
#include "eventlog/recording_claim.h"
#include "eventlog/row_journal.h"
#include "eventlog/table_file.h"
#include "platform/recording_input.h"
#include "platform/system_power_logind.h"
#include "recording/event_text.h"
#include "recording/recording_clock.h"
#include "recording/recording_device_error.h"
#include "recording/sync_call.h"
#include "recording/table_recorder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> stopRequested{false};
// What a stop signal wakes: the main thread's wait, and a read of standard input in progress.
std::atomic<const MainThreadWakeup*> wakeOnStop{nullptr};
std::atomic<SampleSource*> cancelOnStop{nullptr};
static_assert(std::atomic<const MainThreadWakeup*>::is_always_lock_free);
static_assert(std::atomic<SampleSource*>::is_always_lock_free);

void OnStopSignal(int) {
  stopRequested.store(true);
  if (const MainThreadWakeup* wakeup = wakeOnStop.load()) wakeup->Wake();
  if (SampleSource* source = cancelOnStop.load()) source->Cancel();
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A terminal or a remote session that goes away stops the recording as Ctrl+C does, so that
  // its table is written; under nohup the hangup stays ignored and the recording goes on.
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) {
    sigaction(SIGHUP, &action, nullptr);
  }
  // A reader that goes away (`record ... | head`) must not end the recording before the table
  // is written; the lines it misses are in the table.
  std::signal(SIGPIPE, SIG_IGN);
}

void Error(const std::string& message) {
  std::fprintf(stderr, "skyecholog-cli record: %s\n", message.c_str());
}

// Auto-save and shutdown messages go to standard error; the label blinks have no screen here.
class ConsoleStatus final : public StatusDisplay {
 public:
  void ShowMessage(std::string_view text) override { Say(text); }
  void ShowMode(std::string_view) override {}
  void Pause(int) override {}
  void ReportError(std::string_view text) override { Say(text); }

 private:
  static void Say(std::string_view text) {
    std::fprintf(stderr, "\nskyecholog-cli record: %.*s\n", static_cast<int>(text.size()),
                 text.data());
  }
};

// The shutdown sequence stops recording while the main thread holds the workers' lock; the
// lock is let go for the stop, so that a worker waiting for it can end.
class SessionControl final : public RecordingControl {
 public:
  SessionControl(TableRecorder& recorder, std::unique_lock<std::mutex>*& held)
      : recorder_(recorder), held_(held) {}
  void StopRecording() override {
    if (held_) held_->unlock();
    recorder_.Stop();
    if (held_) held_->lock();
    stopRequested.store(true);
  }

 private:
  TableRecorder& recorder_;
  std::unique_lock<std::mutex>*& held_;
};

// Each recorded row goes to standard output as it is appended, numbered as in the table.
class RowPrinter final : public EventTableListener {
 public:
  // clearStatusLine: a status line shares the terminal and is wiped before a row.
  RowPrinter(EventTable& table, bool clearStatusLine)
      : table_(table), clearStatusLine_(clearStatusLine) {
    table_.AddListener(this);
  }
  ~RowPrinter() override { table_.RemoveListener(this); }
  RowPrinter(const RowPrinter&) = delete;
  RowPrinter& operator=(const RowPrinter&) = delete;

  // Capture worker, under the workers' lock: while recording, the recorder's rows are the only
  // ones that come.
  void TableChanged(const TableChange& change) override {
    if (change.kind != TableChangeKind::kRowsInserted) return;
    for (int number = change.first; number < change.first + change.count; ++number) {
      const EventRowView row = table_.Row(number);
      if (clearStatusLine_) std::fputs("\r\033[K", stdout);
      std::string line;
      for (const EventColumn column : {kNumberColumn, kNameColumn, kDurationColumn, kMarkColumn}) {
        if (column != kNumberColumn) line += '\t';
        line += row[column];
      }
      line += '\n';
      std::fputs(line.c_str(), stdout);
    }
    std::fflush(stdout);
  }

 private:
  EventTable& table_;
  const bool clearStatusLine_;
};

// "-" is standard input, "default" and "device:NAME" a sound card, anything else a file.
bool ChooseInput(const std::string& text, RecordingInputChoice& choice, std::string& error) {
  if (text == "-") {
    choice = {RecordingInputChoice::Kind::kStdin, {}};
    return true;
  }
  if (text == "device:") {
    error = "--input device: needs a device name ('skyecholog-cli devices' lists them)";
    return false;
  }
  if (text == "default" || text.rfind("device:", 0) == 0) {
    return ParseRecordingInput(text, &choice, &error);
  }
  choice = {RecordingInputChoice::Kind::kFile, text};
  return true;
}

// The tone detector's measurements, into the echoes file of each table they belong to. False
// (said on standard error) when one could not be written.
bool WriteEchoes(EventLog& log) {
  if (!log.Echoes()) return true;
  std::vector<std::string> errors;
  if (log.Echoes()->WriteAll(log.Identity().TablePath(), &errors)) return true;
  for (const std::string& e : errors) Error(e);
  return false;
}

// After the recording: the summary, and the table written unless an auto-save already did.
// The table's own file gets every row (the journal goes once it has them); a station's tables
// are finished by the station.
int FinishRecord(EventLog& log, const HeadlessHost& host, const TableRecorder& recorder,
                 bool terminal, RecordStation& station, bool stationTables,
                 std::unique_ptr<RowJournal>& journal) {
  wakeOnStop.store(nullptr);
  if (terminal) std::fputs("\r\033[K", stderr);
  const uint64_t seconds = recorder.BuffersHandled();
  const int events = log.Table().EventCount();
  std::fprintf(stderr, "skyecholog-cli record: %llu s of audio, %d %s in %s\n",
               static_cast<unsigned long long>(seconds), events, events == 1 ? "event" : "events",
               log.Identity().TablePath().string().c_str());
  if (host.LostSeconds() > 0) {
    std::fprintf(stderr, "skyecholog-cli record: %.0f s of audio were lost\n", host.LostSeconds());
  }
  // Rows whose files could not be written stay marked in the table; the exit status says so too,
  // so that a script notices a full disk.
  const int filesLost = recorder.FilesLost();
  if (filesLost > 0) {
    Error(std::to_string(filesLost) +
          (filesLost == 1 ? " event lost its audio file" : " events lost their audio files") +
          ": " + log.Identity().AudioFolder.string() +
          " refused them (a full disk?); their rows are marked \"" + std::string(kFileFailedMark) +
          "\"");
  }
  const int heldBack = recorder.FilesHeldBack();
  if (heldBack > 0) {
    Error(std::to_string(heldBack) +
          (heldBack == 1 ? " event was listed without its audio file"
                         : " events were listed without their audio files") +
          ": the disk had less than the minimum free (--min-free)");
  }
  const int exitStatus = filesLost > 0 || heldBack > 0 ? 1 : 0;
  if (stationTables) {
    const bool finished = station.Finish();
    return WriteEchoes(log) && finished ? exitStatus : 1;
  }
  if (!log.Table().TableSaved()) {
    std::string writeError;
    if (!log.MayReplaceOwnFile(&writeError) ||
        !WriteTable(log.Table(), log.Identity().TablePath(), &writeError)) {
      // An empty journal keeps nothing: a disk without room refused the rows too.
      if (journal && journal->Size() == 0) {
        journal->Remove();
        journal.reset();
      }
      Error("the table could not be written: " + writeError +
            (journal ? "; its events are kept in " + journal->Path().string() +
                           " and taken into the table by the next recording into it"
                     : std::string()));
      return 1;
    }
    log.Table().SetTableSaved(true);
  }
  if (journal) journal->Remove();
  if (!WriteEchoes(log)) return 1;
  return exitStatus;
}

int RunRecord(int argc, char** argv) {
  const ParsedRecordArguments parsed = ParseRecordArguments(argc, argv);
  if (parsed.help) {
    std::fputs(kRecordUsage, stdout);
    return 0;
  }
  if (!parsed.arguments) {
    Error(parsed.error);
    std::fputs("'skyecholog-cli record --help' lists the options.\n", stderr);
    return 2;
  }
  const RecordArguments& args = *parsed.arguments;

  Settings settings;
  const fs::path settingsPath = AbsolutePath(args.settingsPath);
  const SettingsLoadResult loaded = LoadSettings(settingsPath, settings);
  if (!loaded.complete) {
    Error(settingsPath.string() + ": " + loaded.error);
    return 1;
  }
  if (!loaded.notice.empty()) Error(loaded.notice);
  for (const std::string& warning : loaded.rangeWarnings) Error(warning);
  ApplyOverrides(args, settings);

  if (std::string reason; args.metricsPath && !MayReplaceFile(*args.metricsPath, &reason)) {
    Error("--metrics " + reason);
    return 1;
  }

  RecordingInputChoice choice;
  if (std::string error; !ChooseInput(args.input, choice, error)) {
    Error(error);
    return 2;
  }
  const bool live = choice.kind == RecordingInputChoice::Kind::kDevice;
  const bool paced = live || args.realtime;

  // The sound-file reader would only say that it does not know the format.
  std::error_code folderError;
  if (choice.kind == RecordingInputChoice::Kind::kFile &&
      fs::is_directory(args.input, folderError)) {
    Error(args.input + ": a folder, not a sound file");
    return 1;
  }

  // Only the sound card and the paced services (the power-off call) need Qt's event machinery.
  int qtArgc = 1;
  std::optional<QCoreApplication> app;
  if (paced) app.emplace(qtArgc, argv);

  RecordingClock clock(args.startTime);
  const MainThreadWakeup wakeup;
  std::atomic<bool> inputEnded{false};
  std::string error;
  auto input = RecordingInput::Create(
      choice, settings.frequency, paced ? InputPacing::kRealTime : InputPacing::kAsFastAsTaken,
      [&inputEnded, &wakeup] {
        inputEnded.store(true);
        wakeup.Wake();
      },
      &error);
  if (!input) {
    // A sound file's reasons name the file themselves.
    Error(choice.kind == RecordingInputChoice::Kind::kFile ? error : args.input + ": " + error);
    return 1;
  }
  const int rate = input->SampleRate();
  std::optional<ToneOptions> tone;
  if (settings.detector.kind == DetectorKind::kTone) {
    const DetectorSettings& d = settings.detector;
    tone = ToneOptions{d.toneHz, d.thresholdDb, d.dopplerHz, d.minEchoSeconds};
    if (std::string toneError; !CheckToneOptions(*tone, rate, &toneError)) {
      Error(toneError + " at " + std::to_string(rate) + " samples per second");
      return 2;
    }
  }

  const fs::path startDir = fs::current_path();
  EventLog log(startDir);
  RecordStation station(args, log, clock, Error);
  RecordTableResult table;
  // Every row appended, on the disk at once (without --station-dir; the station keeps its own).
  std::unique_ptr<RowJournal> journal;
  // Held until the process ends, after the table's last save.
  RecordingClaim::Result claimed;
  if (args.stationDir) {
    if (std::string stationError; !station.EnterFirstMonth(&stationError)) {
      Error(stationError);
      return 1;
    }
    // The month's table is written at the month's end or at the stop, so one that could not be
    // written is refused now.
    if (std::string reason; !MayReplaceFile(log.Identity().TablePath(), &reason)) {
      Error(reason + "; the table could not be written, so nothing is recorded");
      return 1;
    }
  } else {
    // A window's first save of the unnamed table that was stopped halfway is finished before
    // the unnamed table's folder is used again.
    if (const auto finished = FinishStoppedFirstSave(startDir)) Error(*finished);
    table = PrepareRecordTable(log, args.tablePath);
    for (const auto& notice : table.notices) Error(notice);
    if (!table.ok) {
      Error(table.error);
      return 1;
    }
    claimed = RecordingClaim::Take(log.Identity());
    if (!claimed.claim) {
      Error(claimed.error);
      if (!claimed.heldElsewhere) RemoveNewFolder(table);
      return 1;
    }
    if (claimed.leftoversRemoved > 0) {
      Error("removed " + std::to_string(claimed.leftoversRemoved) +
            " unfinished files that an earlier recording left when it was killed");
    }
    std::string journalError;
    const std::optional<int> taken = TakeBackJournalRows(log, &journalError);
    if (!taken) {
      Error(journalError);
      return 1;
    }
    if (*taken > 0) {
      Error(std::to_string(*taken) +
            (*taken == 1 ? " event that an earlier recording left unsaved when it was stopped was"
                         : " events that an earlier recording left unsaved when it was stopped "
                           "were") +
            " taken back from " + RowJournalPath(log.Identity().TablePath()).string());
    }
    journal = RowJournal::Open(
        log.Table(), log.Identity().TablePath(),
        [](const std::string& e) {
          Error(
              "the journal of the table cannot be written, so its events are safe only when "
              "the table is saved: " +
              e);
        },
        &journalError);
    if (!journal) {
      Error("the journal of the table cannot be written: " + journalError);
      return 1;
    }
  }

  SharedRecordingState shared;
  shared.triggerLevel.store(BoundTriggerLevelSetting(settings.triggerLevel));
  const PublishedOptions options(RecordingOptionsFromSettings(settings));
  HeadlessHost host(clock, [&log] { return log.Identity().TableDir; });
  LockedSyncCall sync;
  RowPrinter printer(log.Table(), ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1);
  // Beside the journal: an event file that a kill leaves without its row still gets one.
  NamingJournal naming;
  TableRecorder recorder(
      {log, options, host, sync, shared, clock, station.Chooser(), station.Guard(), &naming});
  auto metrics = [&](bool force) {
    station.WriteMetricsIfDue(sync, host, shared, recorder, force);
  };
  recorder.ContinueOrdinalsFromTable();
  std::unique_ptr<RecordWeb> web;
  if (args.http) {
    std::string webError;
    web = RecordWeb::Start({*args.http, args.httpTokenFile}, log, host, shared, clock, &webError);
    if (!web) {
      Error(webError);
      RemoveNewFolder(table);
      return 1;
    }
  }

  std::atomic<bool> limitReached{false};
  TableRecordingInput recording;
  recording.wave = &input->Input();
  recording.sampleRate = rate;
  recording.streamLength = [&input] { return input->StreamLength(); };
  EchoLog echoes;
  if (tone) {
    station.SetToneDetector(true);
    log.SetEchoLog(&echoes);
    recording.onToneMeasurement = [&log, &echoes, &host, &web](const ToneMeasurement& m,
                                                               std::string_view name) {
      const ToneFinding& f = m.finding;
      echoes.Add(log.Identity().TablePath(), {std::string(name), m.start, m.seconds, f.peakSnrDb,
                                              f.dopplerHz, EchoClassName(f.kind), f.kept});
      if (!f.kept) host.CountRejected(f.kind);
      if (web && f.kept && !name.empty()) {
        web->Measured(name, {EchoClassName(f.kind), f.peakSnrDb, f.dopplerHz});
      }
    };
  }
  if (args.durationSeconds) {
    recording.maxBuffers = static_cast<uint64_t>(*args.durationSeconds);
    recording.onLimitReached = [&limitReached, &wakeup] {
      limitReached.store(true);
      wakeup.Wake();
    };
  }

  wakeOnStop.store(&wakeup);
  InstallStopSignals();
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const double length = input->DurationSeconds();
  auto showStatus = [&] {
    RecordStatus line{paced,
                      host.Level(),
                      shared.triggerLevel.load(),
                      shared.recorderMode.load(),
                      0,
                      recorder.BuffersHandled(),
                      length};
    {
      auto lock = sync.Lock();
      line.events = log.Table().EventCount();
    }
    const std::string text = FormatRecordStatus(line);
    if (!text.empty()) std::fprintf(stderr, "\r%s", text.c_str());
  };
  const SystemClock wall;
  auto historyStart = [&] {
    std::string historyError;
    if (!AppendHistory(startDir, HistoryLabel::kStart, wall.NowUtc(), &historyError)) {
      Error("history log: " + historyError);
    }
    // The settings that were out of range, where a station's log keeps them.
    for (const std::string& warning : loaded.rangeWarnings) {
      if (!AppendHistoryText(startDir, FormatWarningLine(wall.NowUtc(), warning), &historyError)) {
        Error("history log: " + historyError);
      }
    }
  };

  if (!paced) {
    // A file or standard input as fast as it can be read: one thread does it all.
    historyStart();
    SampleSource* stream = input->Stream();
    cancelOnStop.store(stream);
    auto nextStatus = std::chrono::steady_clock::now();
    recorder.RecordStream([stream](uint8_t* out, size_t n) { return stream->Read(out, n); },
                          recording, stopRequested,
                          [&] {
                            station.SettleLeftTables(sync);
                            metrics(false);
                            const auto now = std::chrono::steady_clock::now();
                            if (!terminal || now < nextStatus) return;
                            nextStatus = now + std::chrono::milliseconds(500);
                            showStatus();
                          });
    cancelOnStop.store(nullptr);
    metrics(true);
    return FinishRecord(log, host, recorder, terminal, station, args.stationDir.has_value(),
                        journal);
  }

  const WaveResult started = recorder.Start(recording);
  if (started != WaveResult::kOk) {
    const std::string reason = input->OpenError();
    Error(kRecordingDeviceError + (reason.empty() ? std::string() : " (" + reason + ")"));
    RemoveNewFolder(table);
    return 1;
  }
  historyStart();

  AutoSaveSchedule autoSave{settings.autoSave, settings.autoSavePeriod, -1};
  ScheduleAutoSave(autoSave, clock.NowUtc());
  const ShutdownSchedule shutdown{settings.shutDownEnable, settings.dayIndex, settings.monthIndex,
                                  settings.hourIndex};
  FolderHistory history(
      clock, [&log] { return log.Identity().TableDir; },
      [](const std::string& e) { Error("history log: " + e); });
  ConsoleStatus status;
  std::unique_lock<std::mutex>* held = nullptr;
  SessionControl control(recorder, held);
  RecordTableWriter writer(log, sync, held, [&]() -> RowJournal* {
    return args.stationDir ? station.Journal() : journal.get();
  });
  LogindSystemPower power;
  const StationHooks hooks{writer, history, status, control, power};

  // The main thread sleeps until a stop, the end of the input, the duration's end, the next
  // auto-save tick or the next status line, whichever comes first.
  const auto begin = std::chrono::steady_clock::now();
  auto nextTick = begin + std::chrono::milliseconds(kAutoSaveTimerMs);
  auto nextStatus = begin;
  while (!stopRequested.load() && !inputEnded.load() && !limitReached.load()) {
    auto now = std::chrono::steady_clock::now();
    if (now >= nextTick) {
      nextTick += std::chrono::milliseconds(kAutoSaveTimerMs);
      auto lock = sync.Lock();
      held = &lock;
      RunTimerTick(recorder.Recording(), autoSave, shutdown, clock.NowUtc(), hooks);
      held = nullptr;
    }
    if (terminal && now >= nextStatus) {
      nextStatus = now + std::chrono::milliseconds(200);
      showStatus();
    }
    station.SettleLeftTables(sync);
    metrics(false);
    if (stopRequested.load()) break;
    const auto until =
        std::min(terminal ? std::min(nextTick, nextStatus) : nextTick, station.NextMetricsDue());
    now = std::chrono::steady_clock::now();
    wakeup.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(until - now));
  }
  recorder.Stop();
  metrics(true);
  return FinishRecord(log, host, recorder, terminal, station, args.stationDir.has_value(), journal);
}

const CommandRegistrar registrar(
    {"record", "--input SOURCE [options]  record events from a sound file, stdin or a sound card",
     RunRecord});

}  // namespace
}  // namespace sky
