// The file operations behind saving an event's WAV file: exclusive creation, writing, and giving
// a finished file its final name without ever replacing a file that is already there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace sky {

// One file the recorder is writing. Every call reports whether the bytes reached the file.
class EventFile {
 public:
  virtual ~EventFile() = default;
  virtual bool Append(const uint8_t* data, size_t size) = 0;
  virtual bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) = 0;
  // Flushes and closes; false when anything written earlier did not reach the file.
  virtual bool Close() = 0;
  // Before Close, for a file that is kept: puts its bytes on the disk, so that a power loss
  // after the file got its name cannot leave it empty. False when that failed.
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
  // new name lasts a power loss once this returns kDone.
  virtual PublishResult Publish(const std::filesystem::path& from,
                                const std::filesystem::path& to) = 0;
  virtual void Remove(const std::filesystem::path& path) = 0;
};

// When a kept event file and its new name are put on the disk.
enum class EventFileSync {
  kEachFile,  // as each file is kept
  // At Finish, all together (a batch at a time once many are put off): for a recording whose
  // table is written only after it, so that every file the table names is on the disk before
  // the table is, without a wait for each file.
  kAtFinish,
};

// The real file system through the standard library only.
class StdEventFileSystem final : public EventFileSystem {
 public:
  explicit StdEventFileSystem(EventFileSync sync = EventFileSync::kEachFile) : sync_(sync) {}
  std::unique_ptr<EventFile> CreateNew(const std::filesystem::path& path) override;
  PublishResult Publish(const std::filesystem::path& from,
                        const std::filesystem::path& to) override;
  void Remove(const std::filesystem::path& path) override;
  // With kAtFinish: puts the files kept since the last Finish, and their names, on the disk.
  void Finish();

 private:
  void Kept(const std::filesystem::path& file);

  EventFileSync sync_;
  static constexpr size_t kMaxFilesPutOff = 4096;
  // kAtFinish: not yet synced. Plain strings: a path object with its parts costs several
  // times as much, for thousands of files at a time.
  std::vector<std::string> keptFiles_;
};

}  // namespace sky
