/*
 * Builds and recognises the two kinds of temporary names, and removes a leftover file once its
 * lock shows that no writer has it. Each test must accept what its builder produces, so both use
 * the same constants.
 */
#include "common/leftover_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sky {
namespace {

constexpr std::string_view kSaveMarker = ".skyecholog-save-";
constexpr std::string_view kPartPrefix = ".skyecholog-event-";
constexpr std::string_view kPartSuffix = ".part";
constexpr size_t kSaveDigits = 16;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string SaveTemporaryName(std::string_view fileName, uint64_t random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(fileName);
  name += kSaveMarker;
  // Sixteen digits, highest first, with leading zeros kept: 0x1f gives fourteen zeros and then 1f.
  // IsSaveTemporaryOf relies on this fixed length.
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(random >> shift) & 0xF];
  return name;
}

bool IsSaveTemporaryOf(std::string_view candidate, std::string_view fileName) {
  const size_t prefix = fileName.size() + kSaveMarker.size();
  // The exact length makes the substr calls below stay in range.
  if (fileName.empty() || candidate.size() != prefix + kSaveDigits) return false;
  if (candidate.substr(0, fileName.size()) != fileName) return false;
  if (candidate.substr(fileName.size(), kSaveMarker.size()) != kSaveMarker) return false;
  for (const char c : candidate.substr(prefix)) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

std::string EventPartName(uint64_t counter) {
  return std::string(kPartPrefix) + std::to_string(counter) + std::string(kPartSuffix);
}

bool IsEventPartName(std::string_view name) {
  // Asks for at least one character between prefix and suffix, which also keeps the two from
  // overlapping and the length computed for digits from wrapping below zero.
  if (name.size() <= kPartPrefix.size() + kPartSuffix.size()) return false;
  if (name.substr(0, kPartPrefix.size()) != kPartPrefix) return false;
  if (name.substr(name.size() - kPartSuffix.size()) != kPartSuffix) return false;
  const auto digits =
      name.substr(kPartPrefix.size(), name.size() - kPartPrefix.size() - kPartSuffix.size());
  for (const char c : digits) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

namespace detail {

bool RemoveIfUnlocked(const std::filesystem::path& file) {
  // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting on a named
  // pipe; fstat then lets only regular files through. A lock held elsewhere makes flock fail at
  // once, and the file stays.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  struct stat named {};
  bool removed = false;
  // The lock is held while the name is checked and removed, so that no writer takes the file in
  // between; the name must still be the file that was opened.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(file.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino) {
    removed = ::unlink(file.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace detail
}  // namespace sky
