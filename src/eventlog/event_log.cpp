#include "eventlog/event_log.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>
#include <vector>

#include "common/safe_file.h"
#include "eventlog/audio_folder_files.h"
#include "eventlog/event_name.h"
#include "eventlog/table_file.h"
#include "eventlog/table_reader.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

std::string_view AudioMark(const AudioFolderFiles& present, std::string_view name) {
  return IsEventName(name) && present.HasAudioFile(name) ? " +" : "";
}

LoadResult Failure(LoadStatus status) {
  LoadResult result;
  result.status = status;
  result.message = TableLoadMessage(status);
  return result;
}

}  // namespace

std::optional<FolderError> EnsureFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return std::nullopt;
  fs::create_directories(folder, ec);
  if (!ec && !fs::is_directory(folder, ec) && !ec) {
    ec = std::make_error_code(std::errc::not_a_directory);
  }
  if (ec) return FolderError{folder, ec.message()};
  return std::nullopt;
}

std::string FolderError::Text() const {
  return "Невозможно создать папку " + folder.string() + ": " + reason;
}

EventLog::EventLog(const fs::path& startDir) : identity_(UnnamedTableIdentity(startDir)) {}

std::optional<fs::path> EventLog::AudioPathOfRow(int row) const {
  if (row < 1 || row > table_.RowCount()) return std::nullopt;
  return AudioFilePath(identity_.AudioFolder, table_.Cell(row, kNameColumn));
}

LoadResult EventLog::LoadTable(const fs::path& path) { return LoadTable(path, nullptr); }

LoadResult EventLog::LoadTable(const fs::path& path, const AudioFolderFiles* present) {
  // Read as the bytes come, with each row's mark set as it is read: the table is never held
  // as a file image beside its rows, nor as a second store of marked rows.
  class MarkingSink final : public EventRowsSink {
   public:
    MarkingSink(EventRows& rows, const AudioFolderFiles* present)
        : EventRowsSink(rows), present_(present) {}
    void Take(EventRow& row) override {
      if (present_) row[kMarkColumn] = AudioMark(*present_, row[kNameColumn]);
      EventRowsSink::Take(row);
    }

   private:
    const AudioFolderFiles* present_;
  };
  EventRows rows;
  MarkingSink sink(rows, present);
  std::string reason;
  const LoadStatus status = ReadTableFile(path, sink, &reason);
  switch (status) {
    case LoadStatus::kLoaded:
      break;
    case LoadStatus::kCannotOpen: {
      LoadResult result = Failure(status);
      result.systemReason = std::move(reason);
      return result;
    }
    case LoadStatus::kTooShort:
    case LoadStatus::kNoRecords:
      return Failure(status);
    case LoadStatus::kDamaged: {
      // No half-read table may stay, so that it cannot be saved over a file later.
      rows.Clear();
      LoadResult result = Failure(status);
      result.folderError = NewTable();
      return result;
    }
  }
  table_.SetLoadedRows(std::move(rows));
  return LoadResult{};
}

OpenResult EventLog::OpenTable(const fs::path& path) {
  OpenResult result;
  const fs::path full = path.is_absolute() ? path : identity_.StartDir / path;
  const std::string name = AudioFolderName(full.string());
  const fs::path audioFolder = full.parent_path() / name;
  // One listing of the folder instead of one file lookup per row: a table of 10^6 events
  // would otherwise take seconds to open. A folder still missing lists nothing, as the empty
  // one made for it below would.
  const AudioFolderFiles present(audioFolder);
  result.load = LoadTable(full, &present);
  if (!result.load.ok()) return result;
  table_.EnableTableCommands();
  identity_.TableDir = full.parent_path();
  identity_.TableFileName = full.filename().string();
  identity_.AudioFolder = audioFolder;
  std::error_code ec;
  if (!fs::is_directory(identity_.AudioFolder, ec)) {
    result.missingFolderWarning =
        "Не найдена папка аудио-файлов " + name + "  ,будет создана новая!";
    result.folderError = EnsureFolder(identity_.AudioFolder);
    if (result.folderError) return result;
  }
  table_.SetTableSaved(true);
  ownFile_ = StampOf(full);
  result.ok = true;
  return result;
}

std::optional<EventLog::FileStamp> EventLog::StampOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                   static_cast<uint64_t>(info.st_size),
                   static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool EventLog::MayReplaceOwnFile(std::string* error) const {
  if (!identity_.IsUnnamed()) return true;
  const fs::path path = identity_.TablePath();
  const std::optional<FileStamp> now = StampOf(path);
  if (!now || (ownFile_ && *now == *ownFile_)) return true;
  if (error) {
    *error = path.string() +
             " was written by another recording (a window or skyecholog-cli record in this "
             "folder, or one that stopped earlier) and is kept: save this table under a name";
  }
  return false;
}

void EventLog::NoteOwnFileWritten() { ownFile_ = StampOf(identity_.TablePath()); }

std::optional<FolderError> EventLog::NewTable() {
  identity_ = UnnamedTableIdentity(identity_.StartDir);
  ownFile_.reset();
  if (auto error = EnsureFolder(identity_.AudioFolder)) return error;
  table_.Clear();
  return std::nullopt;
}

void EventLog::MarkAudioFiles() {
  const AudioFolderFiles present(identity_.AudioFolder);
  table_.SetAudioMarks([&present](const EventRowView& row) -> std::string {
    return std::string(AudioMark(present, row[kNameColumn]));
  });
}

bool EventLog::DeleteCurrentEvent(bool deleteAudioFile) {
  if (table_.EventCount() < 1) return false;
  if (deleteAudioFile) {
    if (const auto file = AudioPathOfRow(table_.CurrentRow())) {
      // A missing or undeletable file leaves the command to go on; a folder of that name is no
      // audio file and stays.
      std::error_code ec;
      if (fs::is_regular_file(*file, ec)) fs::remove(*file, ec);
    }
  }
  return table_.DeleteCurrentRow();
}

}  // namespace sky
