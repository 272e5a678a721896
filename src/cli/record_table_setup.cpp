/*
 * Makes the log's current table ready for recording, by the station's way or for a single table;
 * both return nullopt to go on and 1 to refuse. The single table's steps depend on their order: it
 * is made current, then claimed, then given the rows of the old journal, and only then is a new
 * journal opened for it.
 */
#include "cli/record_table_setup.h"

#include <optional>
#include <string>

#include "cli/record_error.h"
#include "common/safe_file.h"
#include "eventlog/first_save.h"

namespace sky {

RecordRefusal PrepareStationTable(RecordStation& station, EventLog& log) {
  if (std::string stationError; !station.EnterFirstMonth(&stationError)) {
    RecordError(stationError);
    return 1;
  }
  // Asked after EnterFirstMonth, because only then does the log's identity name the month's table.
  if (std::string reason; !MayReplaceFile(log.Identity().TablePath(), &reason)) {
    RecordError(reason + "; the table could not be written, so nothing is recorded");
    return 1;
  }
  return std::nullopt;
}

RecordRefusal PrepareOwnTable(const RecordArguments& args, EventLog& log,
                              std::unique_ptr<RecordingClaim>& claim, RecordTableResult& table,
                              std::unique_ptr<RowJournal>& journal, DurabilityRounds& rounds) {
  // A window's first save of the unnamed table that was stopped halfway is finished before the
  // unnamed table's folder is used again.
  if (const auto finished = FinishStoppedFirstSave(log.Identity().StartDir)) {
    RecordError(*finished);
  }
  table = PrepareRecordTable(log, args.tablePath);
  for (const auto& notice : table.notices) RecordError(notice);
  if (!table.ok) {
    RecordError(table.error);
    return 1;
  }
  RecordingClaim::Result claimed = RecordingClaim::Take(log.Identity());
  claim = std::move(claimed.claim);
  if (!claim) {
    RecordError(claimed.error);
    // When another recording holds the claim, the folder stays even if it is still empty, since
    // that recording may be about to put files in it.
    if (!claimed.heldElsewhere) RemoveNewFolder(table);
    return 1;
  }
  if (claimed.leftoversRemoved > 0) {
    RecordError("removed " + std::to_string(claimed.leftoversRemoved) +
                " unfinished files that an earlier recording left when it was killed");
  }
  std::string journalError;
  // An empty optional is a failure, while 0 means that no rows were waiting. Rows are taken back
  // before the journal is opened for new ones, so that the earlier events are already in the
  // table.
  const std::optional<int> taken = TakeBackJournalRows(log, &journalError);
  if (!taken) {
    RecordError(journalError);
    return 1;
  }
  if (*taken > 0) {
    RecordError(std::to_string(*taken) +
                (*taken == 1
                     ? " event that an earlier recording left unsaved when it was stopped was"
                     : " events that an earlier recording left unsaved when it was stopped were") +
                " taken back from " + RowJournalPath(log.Identity().TablePath()).string());
  }
  // A journal that cannot be opened refuses the recording; a problem that reaches the callback is
  // only reported.
  journal = RowJournal::Open(
      log.Table(), log.Identity().TablePath(),
      [](const std::string& e) {
        RecordError(
            "the journal of the table cannot be written, so its events are safe only when the "
            "table is saved: " +
            e);
      },
      &journalError, &rounds);
  if (!journal) {
    RecordError("the journal of the table cannot be written: " + journalError);
    return 1;
  }
  return std::nullopt;
}

}  // namespace sky
