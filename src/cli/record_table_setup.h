// Preparing `record`'s table before anything is recorded into it: a station's first month, or
// the named (or unnamed) table claimed, with the rows an earlier recording left in its journal
// taken in and its own journal opened. Each step says what is wrong on standard error.
#pragma once

#include <memory>

#include "cli/record_arguments.h"
#include "cli/record_input.h"
#include "cli/record_station.h"
#include "cli/record_table.h"
#include "eventlog/event_log.h"
#include "eventlog/recording_claim.h"
#include "eventlog/row_journal.h"

namespace sky {

// Main thread, with --station-dir: the clock's month entered; its table, written at the month's
// end or at the stop, must be one that can be written.
RecordRefusal PrepareStationTable(RecordStation& station, EventLog& log);

// Main thread, without --station-dir: the table of --table (or the unnamed one) made current and
// claimed (the caller holds claim until after the table's last save), the rows of an earlier
// recording's journal taken in, and journal opened (every row appended is written at once and
// synced in the next of rounds, which must outlive it).
// table says which audio folder was made anew.
RecordRefusal PrepareOwnTable(const RecordArguments& args, EventLog& log,
                              std::unique_ptr<RecordingClaim>& claim, RecordTableResult& table,
                              std::unique_ptr<RowJournal>& journal, DurabilityRounds& rounds);

}  // namespace sky
