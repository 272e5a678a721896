// The file operations behind saving an event's WAV file: exclusive creation, writing, and giving
// a finished file its final name without ever replacing a file that is already there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/durability_rounds.h"

namespace sky {

// One file the recorder is writing. Every call reports whether the bytes reached the file.
class EventFile {
 public:
  virtual ~EventFile() = default;
  virtual bool Append(const uint8_t* data, size_t size) = 0;
  virtual bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) = 0;
  // Flushes and closes; false when anything written earlier did not reach the file.
  virtual bool Close() = 0;
  // Before Close, for a file that is kept: flushes its bytes and puts them on the disk (or leaves
  // that to a round of durability_rounds.h), so that a power loss after the file got its name
  // cannot leave it empty. False when that failed.
  virtual bool Sync() { return true; }
};

enum class PublishResult { kDone, kNameTaken, kFailed };

class EventFileSystem {
 public:
  virtual ~EventFileSystem() = default;
  // A new, empty file at path; null when path exists or cannot be created. The file is locked
  // while it is open, so that no clean-up of leftovers takes it.
  virtual std::unique_ptr<EventFile> CreateNew(const std::filesystem::path& path) = 0;
  // Moves the closed file from to the name to, never replacing an existing to (kNameTaken); the
  // new name lasts a power loss once this returns kDone (or once the round that took it is over).
  virtual PublishResult Publish(const std::filesystem::path& from,
                                const std::filesystem::path& to) = 0;
  virtual void Remove(const std::filesystem::path& path) = 0;
};

// The real file system through the standard library only.
class StdEventFileSystem final : public EventFileSystem {
 public:
  // Without rounds, each kept file and its new name are put on the disk as it is kept; with
  // them, in the rounds' next round (so that a table written later must run one first).
  explicit StdEventFileSystem(DurabilityRounds* rounds = nullptr) : rounds_(rounds) {}
  std::unique_ptr<EventFile> CreateNew(const std::filesystem::path& path) override;
  PublishResult Publish(const std::filesystem::path& from,
                        const std::filesystem::path& to) override;
  void Remove(const std::filesystem::path& path) override;

 private:
  void Kept(const std::filesystem::path& file);

  DurabilityRounds* rounds_;
};

}  // namespace sky
