/*
 * Works in two stages: BuildExports makes all contents in memory, then WriteExports puts them on
 * disk. A name that cannot be read therefore throws before any file is touched. Between the two
 * calls the caller must encode each picture into bytes, because only bytes are written.
 */
#include "statistics/table_exports.h"

#include <system_error>

#include "common/safe_file.h"
#include "eventlog/table_identity.h"
#include "statistics/colorgramme.h"
#include "statistics/csv_export.h"
#include "statistics/hourly_counts.h"
#include "statistics/rmob_export.h"

namespace sky {

std::vector<ExportFile> BuildExports(const EventRows& rows, const ExportRequest& request) {
  std::vector<ExportFile> files;
  // The counting by month is done once for all three monthly formats and skipped when only the CSV
  // is wanted.
  if (request.rmobDat || request.rmobTxt || request.colorgramme) {
    for (const MonthCounts& month : CountEventsByMonth(rows)) {
      if (request.rmobDat) {
        files.push_back({request.outDir / RmobDatFileName(month), RmobDatText(month)});
      }
      if (request.rmobTxt) {
        files.push_back({request.outDir / RmobTxtFileName(request.observer, month),
                         RmobTxtText(month, request.observer, request.station)});
      }
      if (request.colorgramme) {
        files.push_back({request.outDir / ColorgrammeFileName(request.observer, month),
                         {},
                         DrawColorgramme(month, request.observer)});
      }
    }
  }
  if (request.csv) {
    // For X.evt the base X names both the CSV file and the folder beside the table that is passed
    // to EventsCsv.
    const std::string base = AudioFolderName(request.tablePath.filename().string());
    files.push_back({request.outDir / (base + ".csv"),
                     EventsCsv(rows, request.tablePath.parent_path() / base)});
  }
  return files;
}

bool WriteExports(const std::vector<ExportFile>& files, bool overwrite,
                  std::vector<std::filesystem::path>& written, std::string* error) {
  // Cleared before the checks, so a refusal leaves the list empty.
  written.clear();
  if (!overwrite) {
    for (const ExportFile& file : files) {
      std::error_code ec;
      // A target whose existence cannot be determined is refused like one that exists.
      if (std::filesystem::exists(file.path, ec) || ec) {
        if (error) *error = file.path.string() + " exists already; nothing was written";
        return false;
      }
    }
  }
  // A protected or special target anywhere refuses the whole export, as one that exists does.
  for (const ExportFile& file : files) {
    if (std::string reason; !MayReplaceFile(file.path, &reason)) {
      if (error) *error = reason + "; nothing was written";
      return false;
    }
  }
  // A failure here does not undo the files before it; they stay on disk and are listed in written.
  // That is why both checks run over all files first.
  for (const ExportFile& file : files) {
    if (!WriteFileReplacing(file.path, file.bytes, error)) return false;
    written.push_back(file.path);
  }
  return true;
}

}  // namespace sky
