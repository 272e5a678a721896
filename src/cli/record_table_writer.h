// The table as `record`'s auto-save and scheduled shutdown write it while the capture worker
// goes on appending rows: the workers' lock is let go for the write and taken for each piece of
// rows read, so that a save of any size keeps the worker waiting for one piece at most, never for
// the whole table. What waits for a round of syncs goes to the disk first, so that the table
// names no file a power cut could take; the journal's rows up to the ones written are dropped
// after the write.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "common/durability_rounds.h"
#include "eventlog/autosave.h"
#include "eventlog/event_log.h"
#include "eventlog/row_journal.h"
#include "eventlog/table_file.h"
#include "recording/sync_call.h"

namespace sky {

class RecordTableWriter final : public TableWriter {
 public:
  // held points at the workers' lock while the caller holds it (the timer tick), else null;
  // journal gives the current table's journal (null when there is none), under that lock;
  // rounds (optional) gathers the syncs of the event files and journals; all must outlive this.
  RecordTableWriter(EventLog& log, LockedSyncCall& sync, std::unique_lock<std::mutex>*& held,
                    std::function<RowJournal*()> journal, DurabilityRounds* rounds = nullptr);

  // Main thread, with the workers' lock held (as the timer tick calls them).
  std::size_t EventCount() const override;
  bool TableSaved() const override;
  std::string TableName() const override;
  bool WriteCurrentTable() override;
  // Saved only when no row came in while it was written.
  void MarkTableSaved() override;
  const std::string& LastError() const { return lastError_; }

 private:
  EventLog& log_;
  LockedSyncCall& sync_;
  std::unique_lock<std::mutex>*& held_;
  std::function<RowJournal*()> journal_;
  DurabilityRounds* rounds_;
  std::string lastError_;
  std::filesystem::path writtenPath_;
  int32_t writtenCount_ = -1;
};

}  // namespace sky
