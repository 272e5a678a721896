// The end of `record`: the summary on standard error, and the table and the echoes written
// unless an auto-save already wrote the table. Gives the command's exit status.
#pragma once

#include <memory>

#include "cli/headless_host.h"
#include "cli/record_station.h"
#include "eventlog/event_log.h"
#include "eventlog/row_journal.h"
#include "recording/table_recorder.h"

namespace sky {

// Main thread, after the recording has stopped. What waits for a round of syncs goes to the disk
// first; then the table's own file gets every row (the journal goes once it has them); a
// station's tables are finished by the station.
int FinishRecord(EventLog& log, const HeadlessHost& host, const TableRecorder& recorder,
                 bool terminal, RecordStation& station, bool stationTables,
                 std::unique_ptr<RowJournal>& journal, DurabilityRounds& rounds);

}  // namespace sky
