// The names of the files this program writes under a temporary name, and the removal of those
// that a killed process left behind. Only files of these names are ever removed, and only when
// no process holds a lock on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sky {

// A replacing write's temporary file: <file name>.skyecholog-save-<16 hex digits>, beside it.
std::string SaveTemporaryName(std::string_view fileName, uint64_t random);
bool IsSaveTemporaryOf(std::string_view candidate, std::string_view fileName);

// An event's audio while it is recorded (and before it gets its name), in the audio folder:
// .skyecholog-event-<decimal digits>.part.
std::string EventPartName(uint64_t counter);
bool IsEventPartName(std::string_view name);

// Removes from folder the regular files (not links) whose names pass isLeftover and that no
// process holds a lock on; returns how many. A killed writer holds no lock any more.
template <typename Predicate>
int RemoveUnlockedLeftovers(const std::filesystem::path& folder, Predicate isLeftover);

namespace detail {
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
