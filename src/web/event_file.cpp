/*
 * Narrows a requested name to a path in steps (name form, table row, written mark, file system),
 * and the first failure ends the search.
 */
#include "web/event_file.h"

#include <sys/stat.h>

#include "eventlog/event_name.h"
#include "recording/event_text.h"

namespace sky {

bool MarksWrittenFile(std::string_view mark) {
  while (!mark.empty() && mark.front() == ' ') mark.remove_prefix(1);
  return mark == kFileSavedMark;
}

std::optional<std::filesystem::path> ServableEventFile(const TableSnapshot& snapshot,
                                                       std::string_view name) {
  if (!IsEventName(name)) return std::nullopt;
  const auto row = snapshot.Find(name);
  if (!row || !MarksWrittenFile(snapshot[*row].mark)) return std::nullopt;
  auto path = AudioFilePath(snapshot.audioFolder, name);
  if (!path) return std::nullopt;
  struct stat info {};
  // lstat examines the entry itself, so a symbolic link fails S_ISREG even when its target is a
  // regular file.
  if (::lstat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return path;
}

}  // namespace sky
