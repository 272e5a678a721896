/*
 * Settles which table the recording appends to and brings the log's identity and the audio folder
 * in line with it. An existing file is opened; a missing one is set up through NewTable when it is
 * the unnamed table of the start folder, otherwise by creating its audio folder and setting the
 * identity. Checks of the name, file type and writability come before the calls that change the
 * log. The result notes a folder made here, so that RemoveNewFolder can take it back.
 */
#include "cli/record_table.h"

#include <system_error>

#include "cli/absolute_path.h"
#include "common/safe_file.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Removes folder only when it is empty.
void RemoveEmptyFolder(const fs::path& folder) {
  std::error_code ec;
  // Unlike remove_all, remove fails on a folder that has content; the error is dropped because
  // such a folder is meant to stay.
  fs::remove(folder, ec);
}

// The table is written when the recording ends: one it could not be written to is refused
// before any audio is taken, not after hours of it.
bool RefuseUnwritable(const fs::path& table, RecordTableResult& result) {
  std::string reason;
  if (MayReplaceFile(table, &reason)) return true;
  result.error = reason + "; the table could not be written, so nothing is recorded";
  return false;
}

}  // namespace

RecordTableResult PrepareRecordTable(EventLog& log, const std::optional<std::string>& tablePath) {
  RecordTableResult result;
  const fs::path startDir = log.Identity().StartDir;
  const fs::path path =
      AbsolutePath(tablePath ? fs::path(*tablePath) : startDir / std::string(kUnnamedTableFile));
  const std::string fileName = path.filename().string();
  const fs::path audioFolder = path.parent_path() / AudioFolderName(fileName);
  // The audio folder lies beside the table: night.evt gets the folder night. Without an extension,
  // the file and the folder would need the same path.
  if (AudioFolderName(fileName) == fileName) {
    result.error = path.string() +
                   ": the table needs a name with an extension, such as .evt: its audio folder "
                   "takes the name without it";
    return result;
  }
  // Asked before any call below can create the folder; afterwards a new folder could not be told
  // from an old one.
  const bool audioFolderExisted = IsFolder(audioFolder);
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // A path whose status cannot be read counts as missing here and goes on to the folder and write
  // checks further down.
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      result.error = path.string() + ": not a table file";
      return result;
    }
    if (!RefuseUnwritable(path, result)) return result;
    // A damaged table resets the log to the unnamed table, whose folder that creates.
    const fs::path unnamedFolder = UnnamedTableIdentity(startDir).AudioFolder;
    // Remembered so that a failed open takes back only an unnamed folder that was not there before
    // it.
    const bool unnamedFolderExisted = IsFolder(unnamedFolder);
    const OpenResult opened = log.OpenTable(path);
    if (!opened.ok) {
      if (!unnamedFolderExisted) RemoveEmptyFolder(unnamedFolder);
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
    if (!audioFolderExisted) result.newFolder = audioFolder;
    result.ok = true;
    return result;
  }
  const fs::path dir = path.parent_path();
  if (!fs::is_directory(dir, ec)) {
    result.error = path.string() + ": the folder " + dir.string() + " does not exist";
    return result;
  }
  if (!RefuseUnwritable(path, result)) return result;
  // Both parts must match: a file with the unnamed table's name in another folder is set up like
  // any named table.
  if (path.filename() == fs::path(std::string(kUnnamedTableFile)) && dir == startDir) {
    if (const auto error = log.NewTable()) {
      result.error = error->Text();
      return result;
    }
    if (!audioFolderExisted) result.newFolder = audioFolder;
    result.ok = true;
    return result;
  }
  // Starts from the current identity so that StartDir is kept. It is handed to the log only once
  // the audio folder exists, so a failure above leaves the log on its former table.
  TableIdentity identity = log.Identity();
  identity.TableDir = dir;
  identity.TableFileName = fileName;
  identity.AudioFolder = audioFolder;
  fs::create_directories(identity.AudioFolder, ec);
  if (ec || !fs::is_directory(identity.AudioFolder)) {
    result.error = FolderError{identity.AudioFolder, ec ? ec.message() : "not a folder"}.Text();
    return result;
  }
  log.SetIdentity(identity);
  if (!audioFolderExisted) result.newFolder = audioFolder;
  result.ok = true;
  return result;
}

void RemoveNewFolder(const RecordTableResult& table) {
  if (table.newFolder) RemoveEmptyFolder(*table.newFolder);
}

}  // namespace sky
