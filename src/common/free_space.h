// How much room a folder's file system has left, asked once per event file: one statvfs call,
// no scan of the folder. Tests put a source of their own in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace sky {

class FreeSpaceSource {
 public:
  virtual ~FreeSpaceSource() = default;
  // Bytes an unprivileged program may still write on folder's file system; empty when the
  // system cannot say (the folder is gone, for example). Any thread.
  virtual std::optional<uint64_t> FreeBytes(const std::filesystem::path& folder) const = 0;
};

// statvfs: the blocks free to unprivileged users times the fragment size.
class StatvfsFreeSpace final : public FreeSpaceSource {
 public:
  std::optional<uint64_t> FreeBytes(const std::filesystem::path& folder) const override;
};

}  // namespace sky
