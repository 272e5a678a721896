// skyecholog-cli report: the observation report of a table file, written beside it as the
// window's "Отчет" command does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/absolute_path.h"
#include "cli/command_registry.h"
#include "statistics/observation_report.h"
#include "statistics/table_rows_file.h"

namespace sky {
namespace {

// Stands beside the command's name in the list that main prints, so it stays one line; the longer
// text is kHelp.
constexpr char kUsage[] =
    "TABLE.evt  write the hourly observation report TABLE.rep beside the table";

constexpr char kHelp[] =
    "usage: skyecholog-cli report TABLE.evt\n"
    "\n"
    "Writes the hourly observation report TABLE.rep beside the table (code page 1251, CR LF):\n"
    "the number of events in every UTC hour that has any, day by day, and prints where it went.\n"
    "A row whose name is not an event name ends the report, which then holds the hours\n"
    "finished before that row.\n";

// Gives back exit status 2, so that a caller can end with "return Usage(...)"; status 1 is kept
// for a table that cannot be read or a report that is not whole.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "skyecholog-cli report: %s\n\n%s", problem.c_str(), kHelp);
  return 2;
}

// ReadTableRows pushes the rows one at a time into the sink, which feeds the builder; Finish then
// gives the text that WriteReportText puts in the table's own folder.
int RunReport(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // The count is tested first: with argc at 1, argv[1] is the null pointer that ends the array.
  if (argc < 2 || argv[1][0] == '\0') return Usage("no table file given");
  // A table whose name begins with '-' has to be given with a folder, as ./-x.evt.
  if (argv[1][0] == '-') return Usage("unknown option " + std::string(argv[1]));
  if (argc > 2) return Usage("one table file only");
  const std::filesystem::path table = AbsolutePath(argv[1]);
  // The report is built as the rows are read: a table of up to a gigabyte is never held.
  class ReportSink final : public TableRowSink {
   public:
    explicit ReportSink(std::string_view tableFileName) : builder(tableFileName) {}
    // The hours are counted from the name column alone; the row's other columns are not looked at.
    void Take(EventRow& row) override { builder.Add(row[kNameColumn]); }
    ObservationReportBuilder builder;
  };
  ReportSink sink(table.filename().string());
  std::string message;
  // Leaves before WriteReportText, so a table that fails halfway through the reading gets no
  // report of its first rows.
  if (!ReadTableRows(table, sink, &message)) {
    std::fprintf(stderr, "skyecholog-cli report: %s: %s\n", argv[1], message.c_str());
    return 1;
  }
  const ReportResult result =
      WriteReportText(sink.builder.Finish(), table.parent_path(), table.filename().string());
  switch (result.status) {
    case ReportStatus::kWritten:
      std::printf("%s\n%s\n", result.message.c_str(), result.path.c_str());
      return 0;
    case ReportStatus::kCannotOpen:
      std::fprintf(stderr, "skyecholog-cli report: %s %s: %s\n", result.caption.c_str(),
                   result.message.c_str(), result.reason.c_str());
      return 1;
    // Status 1 although a report was written, so that a script does not take the shortened one for
    // a whole one.
    case ReportStatus::kBadRow:
      std::fprintf(stderr,
                   "skyecholog-cli report: %s; the report %s holds only the hours finished before "
                   "that row\n",
                   result.message.c_str(), result.path.c_str());
      return 1;
    case ReportStatus::kNothingToDo:
      break;
  }
  return 0;
}

const CommandRegistrar kRegistrar({"report", kUsage, RunReport});

}  // namespace
}  // namespace sky
