// The first save of the unnamed table as F moves its audio folder noname/ beside F. That takes
// several steps on the disk, and a program stopped between two of them (a crash, a kill, a power
// cut) would leave a table that names files still in noname/. So a note of the move is put in
// the start folder first (noname.evt.skyecholog-move, naming F), and the steps go: the note, F
// written, the superseded noname.evt removed (the save command), the folder renamed, the note
// removed. Whichever front end starts next in that folder finishes what the note says before it
// touches the unnamed table: every stopping point leaves either the unnamed table as it was or F
// with its files beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sky {

// The steps after which a save can stop, for tests that stop it there.
enum class FirstSaveStep { kNoted, kTableWritten, kAutoSaveRemoved, kFolderMoved };

std::filesystem::path FirstSaveNotePath(const std::filesystem::path& startDir);

// Before the table is written as file. False (with the reason) when the note cannot be written;
// the save then goes on as it would without one.
bool WriteFirstSaveNote(const std::filesystem::path& startDir, const std::filesystem::path& file,
                        bool removesAutoSave, std::string* error = nullptr);
void RemoveFirstSaveNote(const std::filesystem::path& startDir);

// At start-up, before the unnamed table is set up: finishes a first save that was stopped. What
// was done, for the user, or nothing when there was no note (or nothing left to do).
std::optional<std::string> FinishStoppedFirstSave(const std::filesystem::path& startDir);

}  // namespace sky
