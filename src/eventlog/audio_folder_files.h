// The files present in a table's audio folder, listed once so that marking or exporting a table
// of 10^6 rows needs no file lookup per row. Names compare as the file system does: without
// regard to case on Windows, exactly elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace sky {

class AudioFolderFiles {
 public:
  // Lists the regular files of folder (a link counts by what it points to, so a dangling one
  // does not); none when the folder cannot be read.
  explicit AudioFolderFiles(const std::filesystem::path& folder);

  bool Empty() const { return names_.empty(); }
  // True when the folder holds the event's WAV file, eventName + ".wav".
  bool HasAudioFile(std::string_view eventName) const;

 private:
  std::unordered_set<std::string> names_;
};

}  // namespace sky
