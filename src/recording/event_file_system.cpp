#include "recording/event_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <system_error>
#include <thread>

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
  return std::make_unique<StdEventFile>(file, sync_ == EventFileSync::kEachFile);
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
  if (sync_ == EventFileSync::kEachFile) {
    SyncFolder(file.parent_path());
  } else {
    keptFiles_.push_back(file.native());
    // A recording of weeks keeps a bounded list, synced a batch at a time.
    if (keptFiles_.size() >= kMaxFilesPutOff) Finish();
  }
}

void StdEventFileSystem::Finish() {
  if (keptFiles_.empty()) return;
  // Syncs issued together share the file system's journal commits, where one after another
  // each waits for its own.
  constexpr size_t kSyncThreads = 8;
  const size_t threads = std::min(kSyncThreads, keptFiles_.size());
  std::vector<std::thread> syncing;
  for (size_t t = 0; t < threads; ++t) {
    syncing.emplace_back([this, t, threads] {
      for (size_t i = t; i < keptFiles_.size(); i += threads) {
        const int fd = ::open(keptFiles_[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
      }
    });
  }
  for (auto& s : syncing) s.join();
  std::vector<std::filesystem::path> folders;
  for (const std::string& f : keptFiles_) {
    const std::filesystem::path folder = std::filesystem::path(f).parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  for (const auto& folder : folders) SyncFolder(folder);
  keptFiles_.clear();
}

void StdEventFileSystem::Remove(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace sky
