// Which table is current: its folder, file name and audio folder, and the folder rule
// (D/X.evt keeps its audio files in D/X).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sky {

inline constexpr std::string_view kUnnamedTableFile = "noname.evt";
inline constexpr std::string_view kUnnamedAudioFolder = "noname";

// The folder name of a table path: its file-name part (after the last '\', ':' or '/') less its
// last extension; a point in first place does not count (a.b.evt gives a.b, .evt gives .evt).
std::string AudioFolderName(std::string_view tablePath);

struct TableIdentity {
  std::filesystem::path StartDir;     // working folder at start-up, fixed for the run
  std::filesystem::path TableDir;     // folder of the table file
  std::string TableFileName;          // file name with extension, no folder
  std::filesystem::path AudioFolder;  // full path of the audio folder

  bool IsUnnamed() const { return TableFileName == kUnnamedTableFile; }
  std::filesystem::path TablePath() const { return TableDir / TableFileName; }
  // The text of Label_message: "noname" for the unnamed table.
  std::string TableName() const { return AudioFolderName(TableFileName); }
};

// The unnamed table in startDir: noname.evt with the audio folder startDir/noname.
TableIdentity UnnamedTableIdentity(const std::filesystem::path& startDir);

}  // namespace sky
