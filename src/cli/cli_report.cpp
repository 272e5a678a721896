// skyecholog-cli report: the observation report of a table file, written beside it as the
// window's "Отчет" command does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "statistics/observation_report.h"
#include "statistics/table_rows_file.h"

namespace sky {
namespace {

constexpr char kUsage[] =
    "TABLE.evt  write the hourly observation report TABLE.rep beside the table";

int RunReport(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: skyecholog-cli report %s\n", kUsage);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: skyecholog-cli report %s\n", kUsage);
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path table = std::filesystem::absolute(argv[1], ec);
  std::vector<EventRow> rows;
  std::string message;
  if (ec || !ReadTableRows(table, rows, message)) {
    std::fprintf(stderr, "skyecholog-cli report: %s: %s\n", argv[1],
                 ec ? ec.message().c_str() : message.c_str());
    return 1;
  }
  const ReportResult result =
      WriteObservationReport(rows, table.parent_path(), table.filename().string());
  switch (result.status) {
    case ReportStatus::kWritten:
      std::printf("%s\n%s\n", result.message.c_str(), result.path.c_str());
      return 0;
    case ReportStatus::kCannotOpen:
      std::fprintf(stderr, "skyecholog-cli report: %s %s: %s\n", result.caption.c_str(),
                   result.message.c_str(), result.reason.c_str());
      return 1;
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
