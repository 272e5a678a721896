// The export command's work without its command line: which files an export of one table makes,
// their bytes, and writing them without losing files that are already there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/pixel_surface.h"
#include "eventlog/event_rows.h"
#include "statistics/station_file.h"

namespace sky {

struct ExportRequest {
  bool rmobDat = false;
  bool rmobTxt = false;
  bool csv = false;
  bool colorgramme = false;  // NAME_MMYYYY.png for each month
  std::string observer;      // needed for rmobTxt and colorgramme; must pass IsValidObserverName
  StationInfo station;
  std::filesystem::path tablePath;  // X.evt; its audio folder X lies beside it
  std::filesystem::path outDir;     // where the files go
};

struct ExportFile {
  std::filesystem::path path;
  std::string bytes;
  // A picture, for the front end to encode into bytes (PNG) before the files are written.
  std::optional<PixelSurface> picture = std::nullopt;
};

// Every file the request asks for, one per month for the two monthly formats.
// Throws EventTimeError at the first row whose name cannot be read.
std::vector<ExportFile> BuildExports(const EventRows& rows, const ExportRequest& request);

// Writes the files, each replacing its old version in one step. Without overwrite nothing is
// written when any of them exists already. False with a message when a file could not be written
// or existed; written lists what was written before that.
bool WriteExports(const std::vector<ExportFile>& files, bool overwrite,
                  std::vector<std::filesystem::path>& written, std::string* error = nullptr);

}  // namespace sky
