#include "cli/record_finish.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/record_error.h"
#include "eventlog/echo_log.h"
#include "eventlog/table_file.h"
#include "recording/event_text.h"

namespace sky {
namespace {

// The tone detector's measurements, into the echoes file of each table they belong to. False
// (said on standard error) when one could not be written.
bool WriteEchoes(EventLog& log) {
  if (!log.Echoes()) return true;
  std::vector<std::string> errors;
  if (log.Echoes()->WriteAll(log.Identity().TablePath(), &errors)) return true;
  for (const std::string& e : errors) RecordError(e);
  return false;
}

}  // namespace

int FinishRecord(EventLog& log, const HeadlessHost& host, const TableRecorder& recorder,
                 bool terminal, RecordStation& station, bool stationTables,
                 std::unique_ptr<RowJournal>& journal, DurabilityRounds& rounds) {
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
    RecordError(std::to_string(filesLost) +
                (filesLost == 1 ? " event lost its audio file" : " events lost their audio files") +
                ": " + log.Identity().AudioFolder.string() +
                " refused them (a full disk?); their rows are marked \"" +
                std::string(kFileFailedMark) + "\"");
  }
  const int heldBack = recorder.FilesHeldBack();
  if (heldBack > 0) {
    RecordError(std::to_string(heldBack) +
                (heldBack == 1 ? " event was listed without its audio file"
                               : " events were listed without their audio files") +
                ": the disk had less than the minimum free (--min-free)");
  }
  const int exitStatus = filesLost > 0 || heldBack > 0 ? 1 : 0;
  // The tables written now name only files on the disk.
  rounds.RoundNow();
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
      RecordError("the table could not be written: " + writeError +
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

}  // namespace sky
