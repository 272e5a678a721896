/*
 * Lets the auto-save and shutdown sequences write an EventLog's current table and mark it saved.
 * WriteCurrentTable must run before MarkTableSaved: it leaves in changedMeanwhile_ whether the
 * table changed during a served write, and the mark is then withheld so that the table still
 * counts as unsaved.
 */
#include "eventlog/autosave_event_log.h"

#include <string>

#include "eventlog/echo_log.h"
#include "eventlog/table_file.h"

namespace sky {

std::size_t EventLogTableWriter::EventCount() const {
  const int32_t count = log_.Table().EventCount();
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool EventLogTableWriter::TableSaved() const { return log_.Table().TableSaved(); }

std::string EventLogTableWriter::TableName() const { return log_.Identity().TableName(); }

bool EventLogTableWriter::WriteCurrentTable() {
  lastError_.clear();
  changedMeanwhile_ = false;
  if (!log_.MayReplaceOwnFile(&lastError_)) return false;
  if (!wait_) {
    if (!WriteTable(log_.Table(), log_.Identity().TablePath(), &lastError_)) return false;
  } else {
    const ServedWrite write =
        WriteTableServing(log_.Table(), log_.Identity().TablePath(), wait_, &lastError_);
    changedMeanwhile_ = write.changedMeanwhile;
    if (!write.written) return false;
  }
  // The echoes file's lines that could not be written wait for the next write of the table.
  WriteEchoesOfTable(log_);
  // Reached only once the table itself is written; a failed echoes write neither fails this call
  // nor sets lastError_.
  log_.NoteOwnFileWritten();
  return true;
}

void EventLogTableWriter::MarkTableSaved() {
  if (!changedMeanwhile_) log_.Table().SetTableSaved(true);
}

}  // namespace sky
