/*
 * Carries a recording from the history's start line to a last, forced metrics write, in one of two
 * ways. As fast as read, the run pulls samples from the stream and does the status and metrics
 * work in a callback. In real time the run is started and stopped here, and in between the loop
 * wakes for whatever is due next.
 */
#include "cli/record_loops.h"

#include <chrono>
#include <cstdio>

#include "cli/record_error.h"
#include "cli/record_signals.h"
#include "cli/record_status.h"
#include "eventlog/history_log.h"
#include "recording/recording_device_error.h"

namespace sky {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The history's start line, with the settings that were out of range where a station's log
// keeps them.
void NoteStart(const RecordLoopParts& p) {
  const SystemClock wall;
  const std::filesystem::path& startDir = p.log.Identity().StartDir;
  std::string historyError;
  if (!AppendHistory(startDir, HistoryLabel::kStart, wall.NowUtc(), &historyError)) {
    RecordError("history log: " + historyError);
  }
  // A line that can't be written is reported and the next one still tried; the recording goes on
  // either way.
  for (const std::string& warning : p.rangeWarnings) {
    if (!AppendHistoryText(startDir, FormatWarningLine(wall.NowUtc(), warning), &historyError)) {
      RecordError("history log: " + historyError);
    }
  }
}

void ShowStatus(const RecordLoopParts& p) {
  const TableRecorder& recorder = p.run.Recorder();
  RecordStatus line{p.realTime,
                    p.host.Level(),
                    p.shared.triggerLevel.load(),
                    p.shared.recorderMode.load(),
                    0,
                    recorder.BuffersHandled(),
                    p.input.DurationSeconds()};
  {
    // The lock covers only the row count, so a slow terminal doesn't hold up the workers.
    auto lock = p.sync.Lock();
    line.events = p.log.Table().EventCount();
  }
  const std::string text = FormatRecordStatus(line);
  if (!text.empty()) std::fprintf(stderr, "\r%s", text.c_str());
}

void WriteMetricsIfDue(const RecordLoopParts& p, bool force) {
  p.station.WriteMetricsIfDue(p.sync, p.host, p.shared, p.run.Recorder(), force);
}

}  // namespace

void RecordAsFastAsRead(const RecordLoopParts& p) {
  NoteStart(p);
  SampleSource* stream = p.input.Stream();
  CancelOnStop(stream);
  auto nextStatus = SteadyClock::now();
  p.run.RecordStream([stream](uint8_t* out, size_t n) { return stream->Read(out, n); }, p.recording,
                     StopRequested(),
                     [&] {
                       p.station.SettleLeftTables(p.sync);
                       WriteMetricsIfDue(p, false);
                       const auto now = SteadyClock::now();
                       // The station's work above comes before this return, so it is done without
                       // a terminal too.
                       if (!p.terminal || now < nextStatus) return;
                       nextStatus = now + std::chrono::milliseconds(500);
                       ShowStatus(p);
                     });
  CancelOnStop(nullptr);
  WriteMetricsIfDue(p, true);
}

bool RecordInRealTime(const RecordLoopParts& p) {
  if (p.run.Start(p.recording) != ObservationRun::StartOutcome::kStarted) {
    const std::string reason = p.input.OpenError();
    RecordError(kRecordingDeviceError + (reason.empty() ? std::string() : " (" + reason + ")"));
    return false;
  }
  // Comes after the start, so a device that refuses leaves no start line in the history.
  NoteStart(p);

  // The main thread sleeps until a stop, the end of the input, the duration's end, the next
  // timer tick or the next status line, whichever comes first.
  const std::atomic<bool>& stop = StopRequested();
  const auto begin = SteadyClock::now();
  auto nextTick = begin + std::chrono::milliseconds(kAutoSaveTimerMs);
  auto nextStatus = begin;
  while (!stop.load() && !p.inputEnded.load() && !p.limitReached.load()) {
    auto now = SteadyClock::now();
    if (now >= nextTick) {
      // Counted from the last due time, not from now, so ticks don't drift; after a long delay
      // each pass makes up one missed tick.
      nextTick += std::chrono::milliseconds(kAutoSaveTimerMs);
      p.run.TimerTick();
    }
    if (p.terminal && now >= nextStatus) {
      nextStatus = now + std::chrono::milliseconds(200);
      ShowStatus(p);
    }
    p.station.SettleLeftTables(p.sync);
    WriteMetricsIfDue(p, false);
    // A stop that arrived during the work above ends the loop without another sleep.
    if (stop.load()) break;
    // Without a terminal nextStatus never moves on from the start; including it would make every
    // wait already due and the loop spin.
    const auto until = std::min(p.terminal ? std::min(nextTick, nextStatus) : nextTick,
                                p.station.NextMetricsDue());
    now = SteadyClock::now();
    // Rounding up turns a remaining 0.4 ms into 1 ms; rounded down to 0, the loop would wake early
    // and find nothing due.
    p.wakeup.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(until - now));
  }
  p.run.Stop();
  WriteMetricsIfDue(p, true);
  return true;
}

}  // namespace sky
