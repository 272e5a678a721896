/*
 * Reads a table file through a row sink and turns a failed load into message text. The overload
 * for EventRows wraps a collecting sink and calls the other one.
 */
#include "statistics/table_rows_file.h"

#include "eventlog/table_load_message.h"

namespace sky {

bool ReadTableRows(const std::filesystem::path& path, TableRowSink& sink, std::string* error) {
  std::string reason;
  const LoadStatus status = ReadTableFile(path, sink, &reason);
  if (status == LoadStatus::kLoaded) return true;
  // The callers name the file; the reason does not name it again.
  if (const std::string named = path.string() + ": "; reason.starts_with(named)) {
    reason.erase(0, named.size());
  }
  if (error) *error = TableLoadLine(status, reason);
  return false;
}

bool ReadTableRows(const std::filesystem::path& path, EventRows& rows, std::string* error) {
  // Collected aside, so a read that fails halfway leaves the caller's rows unchanged.
  EventRows read;
  EventRowsSink sink(read);
  if (!ReadTableRows(path, sink, error)) return false;
  rows = std::move(read);
  return true;
}

}  // namespace sky
