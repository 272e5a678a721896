// File writes that never leave a half-written file over a good one, whole-file reads that only
// take regular files of a bounded size, and the clean-up of what a killed writer left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sky {

// The most bytes a whole-file read takes unless its caller gives less: a table of 10^7 events
// of the recorder's own cells is about 370 MB; an endless device is refused at this point.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{1} << 30;

// The temporary file of a replacing write is named <file name><this><16 hex digits>, beside
// the file, so that a leftover of a killed writer is known as ours and as whose.
inline constexpr std::string_view kSaveTemporaryMarker = ".skyecholog-save-";

// Writes bytes to a temporary file beside path, syncs it, renames it over path and syncs the
// folder, so that after a power loss path holds the old or the new bytes. On any failure the
// temporary file is removed, the old file (if any) stays as it was, false is returned and error
// (when given) receives the system's reason. The writer holds a lock on its temporary file until
// the rename, which tells RemoveStaleSaveTemporaries that the file is in use.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Appends bytes to path, creating it when missing. False (with the reason) when it cannot.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes,
                  std::string* error = nullptr);

// Opens path for reading when it is a regular file (a link counts as what it names): a FIFO
// would block the open or the read for ever, and a device such as /dev/zero never ends. The file
// descriptor, or -1 with the reason ("PATH: not a regular file", or the system's) in error.
int OpenRegularFile(const std::filesystem::path& path, std::string* error = nullptr);

// Reads a whole regular file of at most maxBytes. False (with the reason, naming the file) when
// it cannot be opened or read, is no regular file, or is larger.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                   std::string* error = nullptr, uint64_t maxBytes = kMaxWholeFileBytes);

// True for the name of a temporary file that a replacing write of fileName creates.
bool IsSaveTemporaryOf(std::string_view candidate, std::string_view fileName);

// Removes from folder the regular files whose names pass isLeftover and that no process holds a
// lock on (a writer that was killed holds none any more). Links and anything else stay. Returns
// how many files were removed.
template <typename Predicate>
int RemoveUnlockedLeftovers(const std::filesystem::path& folder, Predicate isLeftover);

// The temporary files that replacing writes of path left behind when they were killed.
int RemoveStaleSaveTemporaries(const std::filesystem::path& path);

namespace detail {
// Removes file when it is a regular file (not a link) that nobody holds a lock on.
bool RemoveIfUnlocked(const std::filesystem::path& file);
}  // namespace detail

template <typename Predicate>
int RemoveUnlockedLeftovers(const std::filesystem::path& folder, Predicate isLeftover) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (isLeftover(it->path().filename().string()) && detail::RemoveIfUnlocked(it->path())) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace sky
