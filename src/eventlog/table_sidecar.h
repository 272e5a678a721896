// Files a recorder keeps beside its table, named by the table's file name and a suffix of their
// own: the row journal, the naming notes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sky {

inline std::filesystem::path SidecarPath(const std::filesystem::path& tablePath,
                                         std::string_view suffix) {
  std::filesystem::path path = tablePath;
  path += std::string(suffix);
  return path;
}

// True when fileName is a table's file name followed by suffix; gives that table's file name.
inline bool IsSidecarName(std::string_view fileName, std::string_view suffix,
                          std::string* tableFileName) {
  if (fileName.size() <= suffix.size() ||
      fileName.substr(fileName.size() - suffix.size()) != suffix) {
    return false;
  }
  if (tableFileName) *tableFileName = fileName.substr(0, fileName.size() - suffix.size());
  return true;
}

}  // namespace sky
