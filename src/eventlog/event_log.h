// The event-log state of the window (the event table and the identity of its table file) and
// the file-level operations on it: load, open, new table, audio marks, deleting one event.
// Main thread only. Messages are returned, never shown: the window or the CLI shows them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "eventlog/event_table.h"
#include "eventlog/table_identity.h"
#include "eventlog/table_load_message.h"

namespace sky {

class EchoLog;

// A folder that could not be created; ends the operation that needed it.
class AudioFolderFiles;

struct FolderError {
  std::filesystem::path folder;
  std::string reason;  // the system's reason
  std::string Text() const;
};

// Creates folder (and its parents) when it is not there. A plain file of that name is no
// folder: the recordings could not go there, so it is reported like a folder that cannot be made.
std::optional<FolderError> EnsureFolder(const std::filesystem::path& folder);

struct LoadResult {
  LoadStatus status = LoadStatus::kLoaded;
  UserMessage message;       // empty text when loaded
  std::string systemReason;  // why the file could not be read, for kCannotOpen
  // kDamaged: the unnamed table's folder could not be created while resetting to it.
  std::optional<FolderError> folderError;
  bool ok() const { return status == LoadStatus::kLoaded; }
};

struct OpenResult {
  bool ok = false;
  LoadResult load;
  // "Не найдена папка аудио-файлов NAME  ,будет создана новая!": shown in a warning dialog
  // with an OK button; the folder has then been created (or folderError says why not).
  std::optional<std::string> missingFolderWarning;
  std::optional<FolderError> folderError;
};

class EventLog {
 public:
  // Starts with the unnamed table in startDir; its folder is not created yet (see NewTable).
  explicit EventLog(const std::filesystem::path& startDir);

  EventTable& Table() { return table_; }
  const EventTable& Table() const { return table_; }
  const TableIdentity& Identity() const { return identity_; }

  // The tone detector's measurements, written beside the table whenever it is (null: none).
  EchoLog* Echoes() const { return echoes_; }
  void SetEchoLog(EchoLog* echoes) { echoes_ = echoes; }

  // After the unnamed table was first saved as another file (its folder moved along).
  void SetIdentity(TableIdentity identity) {
    identity_ = std::move(identity);
    ownFile_.reset();
  }

  // The unnamed table's noname.evt is shared by every front end started in the folder (a
  // window, `skyecholog-cli record` without --table, one that crashed earlier): it is replaced
  // without a dialog only when it is the file this log loaded or last wrote, or when there is
  // none, so that no front end's save replaces rows another left there. False with the reason
  // otherwise; a named table may always be written.
  bool MayReplaceOwnFile(std::string* error = nullptr) const;
  // The table's own file was just loaded or written (remembered for the check above).
  void NoteOwnFileWritten();

  // The audio file of a data row; empty when its column 1 does not have the event-name form.
  std::optional<std::filesystem::path> AudioPathOfRow(int row) const;

  // Reads path into the table. Failures before any record leave the table as it was; a file
  // ending inside a record (or announcing more records than it can hold) leaves the unnamed
  // empty table. Column 3 and TableSaved are left to the caller.
  LoadResult LoadTable(const std::filesystem::path& path);
  // The same with column 3 of each row marked as it is read (see MarkAudioFiles) from the files
  // of present.
  LoadResult LoadTable(const std::filesystem::path& path, const AudioFolderFiles* present);

  // Loads path and makes it the current table with its audio folder beside it. A relative
  // path is taken relative to StartDir.
  OpenResult OpenTable(const std::filesystem::path& path);

  // The unnamed empty table; creates StartDir/noname when missing. On a folder that cannot be
  // created it stops there (identity already unnamed, rows untouched) and says why.
  std::optional<FolderError> NewTable();

  // Column 3 of every data row: " +" when its audio file exists, empty otherwise.
  void MarkAudioFiles();

  // Deleting the current event after the user said Yes: deletes the row's audio file when asked
  // (silently skipped when missing, undeletable or not an event name) and removes the row. Does
  // nothing and returns false on an empty table.
  bool DeleteCurrentEvent(bool deleteAudioFile);

 private:
  struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static std::optional<FileStamp> StampOf(const std::filesystem::path& path);

  EventTable table_;
  TableIdentity identity_;
  std::optional<FileStamp> ownFile_;  // the table file as this log last loaded or wrote it
  EchoLog* echoes_ = nullptr;
};

}  // namespace sky
