#include "cli/record_table.h"

#include <system_error>

namespace sky::cli {

namespace fs = std::filesystem;

RecordTableResult PrepareRecordTable(EventLog& log, const std::optional<std::string>& tablePath) {
  RecordTableResult result;
  const fs::path startDir = log.Identity().StartDir;
  const fs::path path =
      fs::absolute(tablePath ? fs::path(*tablePath) : startDir / std::string(kUnnamedTableFile));
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      result.error = path.string() + ": not a table file";
      return result;
    }
    const OpenResult opened = log.OpenTable(path);
    if (!opened.ok) {
      const auto& load = opened.load;
      result.error = path.string() + ": " + load.message.caption + ": " + load.message.text;
      if (!load.systemReason.empty()) result.error += " (" + load.systemReason + ")";
      if (opened.folderError) result.error = opened.folderError->Text();
      return result;
    }
    if (opened.missingFolderWarning) result.notices.push_back(*opened.missingFolderWarning);
    if (opened.folderError) {
      result.error = opened.folderError->Text();
      return result;
    }
    result.ok = true;
    return result;
  }
  const fs::path dir = path.parent_path();
  if (!fs::is_directory(dir, ec)) {
    result.error = path.string() + ": the folder " + dir.string() + " does not exist";
    return result;
  }
  if (path.filename() == fs::path(std::string(kUnnamedTableFile)) && dir == startDir) {
    if (const auto error = log.NewTable()) {
      result.error = error->Text();
      return result;
    }
    result.ok = true;
    return result;
  }
  TableIdentity identity = log.Identity();
  identity.TableDir = dir;
  identity.TableFileName = path.filename().string();
  identity.AudioFolder = dir / AudioFolderName(identity.TableFileName);
  fs::create_directories(identity.AudioFolder, ec);
  if (ec || !fs::is_directory(identity.AudioFolder)) {
    result.error = FolderError{identity.AudioFolder, ec ? ec.message() : "not a folder"}.Text();
    return result;
  }
  log.SetIdentity(identity);
  result.ok = true;
  return result;
}

}  // namespace sky::cli
