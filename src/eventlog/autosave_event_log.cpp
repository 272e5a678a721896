#include "eventlog/autosave_event_log.h"

#include "eventlog/echo_log.h"

namespace sky {

std::size_t EventLogTableWriter::EventCount() const {
  const int32_t count = log_.Table().EventCount();
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool EventLogTableWriter::TableSaved() const { return log_.Table().TableSaved(); }

std::string EventLogTableWriter::TableName() const { return log_.Identity().TableName(); }

bool EventLogTableWriter::WriteCurrentTable() {
  lastError_.clear();
  if (!log_.MayReplaceOwnFile(&lastError_)) return false;
  // The echoes file's lines that could not be written wait for the next write of the table.
  std::string echoError;
  if (!WriteTableAndEchoes(log_, log_.Identity().TablePath(), &lastError_, &echoError)) {
    return false;
  }
  log_.NoteOwnFileWritten();
  return true;
}

void EventLogTableWriter::MarkTableSaved() { log_.Table().SetTableSaved(true); }

}  // namespace sky
