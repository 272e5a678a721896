/*
 * Works out a table's audio folder name from the text of its path, without touching the disk, and
 * builds the identity of the unnamed table.
 */
#include "eventlog/table_identity.h"

namespace sky {

std::string AudioFolderName(std::string_view tablePath) {
  const size_t separator = tablePath.find_last_of("\\:/");
  const std::string_view name =
      separator == std::string_view::npos ? tablePath : tablePath.substr(separator + 1);
  const size_t point = name.rfind('.');
  if (point == std::string_view::npos || point == 0) return std::string(name);
  return std::string(name.substr(0, point));
}

TableIdentity UnnamedTableIdentity(const std::filesystem::path& startDir) {
  TableIdentity identity;
  identity.StartDir = startDir;
  identity.TableDir = startDir;
  identity.TableFileName = std::string(kUnnamedTableFile);
  // kUnnamedAudioFolder equals AudioFolderName(kUnnamedTableFile); change the two constants
  // together.
  identity.AudioFolder = startDir / kUnnamedAudioFolder;
  return identity;
}

}  // namespace sky
