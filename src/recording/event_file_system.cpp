#include "recording/event_file_system.h"

#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <system_error>

#include "common/durable_io.h"

namespace sky {
namespace {

class StdEventFile final : public EventFile {
 public:
  StdEventFile(std::FILE* file, bool syncNow) : file_(file), syncNow_(syncNow) {}
  ~StdEventFile() override {
    if (file_) std::fclose(file_);
  }

  bool Append(const uint8_t* data, size_t size) override {
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0) return false;
    return std::fwrite(data, 1, size, file_) == size;
  }

  bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
    if (!file_ || offset > static_cast<uint64_t>(LONG_MAX)) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fwrite(data, 1, size, file_) == size;
  }

  bool Sync() override {
    if (!file_ || std::fflush(file_) != 0) return false;
    return !syncNow_ || ::fsync(::fileno(file_)) == 0;
  }

  bool Close() override {
    if (!file_) return false;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
  }

 private:
  std::FILE* file_;
  bool syncNow_;
};

}  // namespace

std::unique_ptr<EventFile> StdEventFileSystem::CreateNew(const std::filesystem::path& path) {
  // "x" makes the creation exclusive: an existing file is never opened, let alone truncated.
  std::FILE* file = std::fopen(path.string().c_str(), "wbxe");
  if (!file) return nullptr;
  ::flock(::fileno(file), LOCK_EX | LOCK_NB);
  return std::make_unique<StdEventFile>(file, rounds_ == nullptr);
}

PublishResult StdEventFileSystem::Publish(const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
  std::error_code error;
  // A hard link fails when the name is taken, so the file appears whole and replaces nothing.
  std::filesystem::create_hard_link(from, to, error);
  if (!error) {
    std::filesystem::remove(from, error);
    Kept(to);
    return PublishResult::kDone;
  }
  if (error == std::errc::file_exists) return PublishResult::kNameTaken;
  // File systems without hard links: a rename after the check, which replaces nothing unless
  // another program takes the name in between.
  if (std::filesystem::exists(to, error)) return PublishResult::kNameTaken;
  if (error) return PublishResult::kFailed;
  std::filesystem::rename(from, to, error);
  if (error) return PublishResult::kFailed;
  Kept(to);
  return PublishResult::kDone;
}

void StdEventFileSystem::Kept(const std::filesystem::path& file) {
  if (rounds_) {
    rounds_->AddFile(file);
    return;
  }
  SyncFolder(file.parent_path());
}

void StdEventFileSystem::Remove(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace sky
