// The observation report: signals per hour of observation for the event table, a code page 1251
// text file X.rep beside the table file X.evt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "eventlog/event_rows.h"

namespace sky {

// The report's bytes (code page 1251, CR LF). A row whose name cannot be read stops the text
// there: bytes then hold the lines before it and error the EventTimeError message (UTF-8).
struct ReportText {
  std::string bytes;
  std::string error;
  bool complete() const { return error.empty(); }
};

// rows are the table's data rows, at least one; tableFileName is shown in the heading.
ReportText BuildObservationReport(const EventRows& rows, std::string_view tableFileName);

// The same report built row by row, for a table read as its bytes come: only the report's
// text is held, never the rows.
class ObservationReportBuilder {
 public:
  explicit ObservationReportBuilder(std::string_view tableFileName);
  // The next row's name (column 1). Once a name cannot be read the rest are ignored.
  void Add(std::string_view name);
  // The report of the names added, which are then forgotten.
  ReportText Finish();

 private:
  std::string tableFileName_;
  std::string text_;
  std::string error_;
  std::string current_;      // the date and hour of the hour being counted
  std::string currentDate_;  // the date of the last date line
  uint64_t count_ = 0;
  bool started_ = false;
};

// tableDir joined with the table file's base name and ".rep".
std::filesystem::path ObservationReportPath(const std::filesystem::path& tableDir,
                                            std::string_view tableFileName);

enum class ReportStatus {
  kNothingToDo,  // the table holds no events
  kWritten,      // the whole report was written; the caller rebuilds the chart
  kCannotOpen,   // the file could not be written; any earlier report is left as it was
  kBadRow,       // the lines before the bad row were written, then the command ended
};

struct ReportResult {
  ReportStatus status = ReportStatus::kNothingToDo;
  std::filesystem::path path;
  std::string message;  // UTF-8 text for the message box
  std::string caption;  // its caption; empty for the general error report of kBadRow
  std::string reason;   // the system's reason with kCannotOpen
};

// The "Отчет" command without its dialogs. Main thread.
ReportResult WriteObservationReport(const EventRows& rows, const std::filesystem::path& tableDir,
                                    std::string_view tableFileName);
// The same for a report already built, from a table of at least one row.
ReportResult WriteReportText(const ReportText& report, const std::filesystem::path& tableDir,
                             std::string_view tableFileName);

}  // namespace sky
