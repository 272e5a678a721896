/*
 * Writes, removes and acts on the note that lets a first save of the unnamed table be finished
 * after a stop. WriteFirstSaveNote puts the target file and the fate of noname.evt into two lines.
 * FinishStoppedFirstSave reads them back at the next start, repeats the steps still open and then
 * drops the note. It judges what is open from the disk alone: whether the named table exists,
 * whether noname.evt is still there and whether the audio folder has moved.
 */
#include "eventlog/first_save.h"

#include <system_error>

#include "common/safe_file.h"
#include "eventlog/table_identity.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

constexpr char kNoteSuffix[] = ".skyecholog-move";
constexpr char kRemovesAutoSave[] = "remove noname.evt";
constexpr char kKeepsAutoSave[] = "keep noname.evt";

}  // namespace

fs::path FirstSaveNotePath(const fs::path& startDir) {
  return startDir / (std::string(kUnnamedTableFile) + kNoteSuffix);
}

bool WriteFirstSaveNote(const fs::path& startDir, const fs::path& file, bool removesAutoSave,
                        std::string* error) {
  // Absolute, because the next start may run in another working directory.
  const std::string note = fs::absolute(file).string() + "\n" +
                           (removesAutoSave ? kRemovesAutoSave : kKeepsAutoSave) + "\n";
  return WriteFileReplacing(FirstSaveNotePath(startDir), note, error);
}

void RemoveFirstSaveNote(const fs::path& startDir) {
  std::error_code ec;
  fs::remove(FirstSaveNotePath(startDir), ec);
}

std::optional<std::string> FinishStoppedFirstSave(const fs::path& startDir) {
  const fs::path notePath = FirstSaveNotePath(startDir);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(notePath, ec))) return std::nullopt;
  std::string note;
  if (!ReadWholeFile(notePath, note, nullptr, 1 << 16)) return std::nullopt;
  const size_t end = note.find('\n');
  // A note without a complete first line names no table, so it is dropped and nothing is moved.
  if (end == std::string::npos || end == 0) {
    fs::remove(notePath, ec);
    return std::nullopt;
  }
  const fs::path file = note.substr(0, end);
  // The whole rest must match, line end included; a cut-off second line therefore keeps
  // noname.evt.
  const bool removesAutoSave =
      note.compare(end + 1, std::string::npos, std::string(kRemovesAutoSave) + "\n") == 0;
  const fs::path source = startDir / std::string(kUnnamedAudioFolder);
  const fs::path target = file.parent_path() / AudioFolderName(file.string());
  std::optional<std::string> done;
  // Stopped before the table was written: the unnamed table is as it was.
  if (fs::is_regular_file(file, ec) && file.is_absolute()) {
    const fs::path autoSaved = startDir / std::string(kUnnamedTableFile);
    // noname.evt stays when it is the saved file itself, by name or as the same file on disk.
    if (removesAutoSave && AudioFolderName(file.string()) != kUnnamedAudioFolder &&
        fs::is_regular_file(autoSaved, ec) && !fs::equivalent(autoSaved, file, ec)) {
      fs::remove(autoSaved, ec);
    }
    // An entry already at the target, even a dangling link, stops the move, so nothing there is
    // replaced.
    if (fs::is_directory(source, ec) && !fs::exists(fs::symlink_status(target, ec)) &&
        source.lexically_normal() != target.lexically_normal()) {
      fs::rename(source, target, ec);
      done = ec ? source.string() + " could not be moved beside " + file.string() +
                      ", whose save was stopped before it moved: " + ec.message()
                : "the save of " + file.string() +
                      " was stopped before its audio folder moved: " + source.string() +
                      " was moved to " + target.string();
    }
  }
  fs::remove(notePath, ec);
  return done;
}

}  // namespace sky
