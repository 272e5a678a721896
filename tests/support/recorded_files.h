// What a recording left on disk, read without the program's own table code: the event names of
// a table file and the names of an audio folder's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"

namespace sky::test {

// Names in a table file: the count, then number, name and duration, each length-prefixed.
inline std::vector<std::string> TableNames(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::string> names;
  size_t pos = 4;
  while (pos < bytes.size()) {
    std::string cells[3];
    for (auto& cell : cells) {
      const size_t n = static_cast<uint8_t>(bytes[pos]);
      cell = bytes.substr(pos + 1, n);
      pos += 1 + n;
    }
    names.push_back(cells[1]);
  }
  return names;
}

// The names of the files in folder without their extension: the events whose files were saved.
inline std::set<std::string> WavNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().stem());
  }
  return names;
}

}  // namespace sky::test
