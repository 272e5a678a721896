/*
 * Gathers paths under one mutex and syncs them in rounds under another. A round takes the whole
 * waiting list at once and then syncs without holding up the threads that add to it. Files and
 * journals are synced by up to eight threads, folders one after another.
 */
#include "common/durability_rounds.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "common/durable_io.h"

namespace sky {
namespace {

void AddOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

std::string FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path().native() : std::string(".");
}

}  // namespace

// Now() already uses now_ here, so now_ must stay declared before lastRound_. The first interval
// counts from construction.
DurabilityRounds::DurabilityRounds(std::chrono::steady_clock::duration interval, Clock now)
    : interval_(interval), now_(std::move(now)), lastRound_(Now()) {}

// This round can still report a failure, so whatever the callback refers to must outlive the
// object.
DurabilityRounds::~DurabilityRounds() { RoundNow(); }

std::chrono::steady_clock::time_point DurabilityRounds::Now() const {
  return now_ ? now_() : std::chrono::steady_clock::now();
}

void DurabilityRounds::AddFile(const std::filesystem::path& file) {
  bool full = false;
  {
    const std::lock_guard lock(waitingMutex_);
    waiting_.files.push_back(file.native());
    AddOnce(waiting_.fileFolders, FolderOf(file));
    full = waiting_.files.size() >= kMaxFilesWaiting;
  }
  // Called after the lock's scope has ended: RoundNow takes waitingMutex_ itself, and a std::mutex
  // cannot be locked twice by one thread.
  if (full) RoundNow();
}

void DurabilityRounds::AddJournal(const std::filesystem::path& journal, bool newName) {
  const std::lock_guard lock(waitingMutex_);
  AddOnce(waiting_.journals, journal.native());
  if (newName) AddOnce(waiting_.journalFolders, FolderOf(journal));
}

void DurabilityRounds::RoundIfDue() {
  {
    const std::lock_guard lock(waitingMutex_);
    if (waiting_.Empty() || Now() - lastRound_ < interval_) return;
  }
  // Another thread may have run a round since the check; this one then finds an empty list and
  // returns.
  RoundNow();
}

bool DurabilityRounds::RoundNow() {
  // Taken before waitingMutex_, so a caller whose paths are already in another thread's round
  // waits for that round to end instead of finding an empty list and returning early.
  const std::lock_guard round(roundMutex_);
  Waiting taken;
  {
    const std::lock_guard lock(waitingMutex_);
    lastRound_ = Now();
    if (waiting_.Empty()) return true;
    std::swap(taken, waiting_);
  }
  // Each later step stands to the left of its && so that it runs even when an earlier one failed.
  bool synced = SyncData(taken.files, false);
  synced = SyncFolders(taken.fileFolders) && synced;
  synced = SyncData(taken.journals, true) && synced;
  return SyncFolders(taken.journalFolders) && synced;
}

bool DurabilityRounds::SyncData(const std::vector<std::string>& paths, bool dataOnly) {
  if (paths.empty()) return true;
  // The errno of each path's sync, 0 when it was synced (or is gone).
  std::vector<int> errors(paths.size(), 0);
  auto syncOne = [&](size_t i) {
    const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
    // A file gone since (a journal removed once its table was written) needs nothing.
    if (fd < 0) {
      if (errno != ENOENT) errors[i] = errno;
      return;
    }
    // fdatasync leaves out metadata such as timestamps but still writes a changed file size, which
    // the appended journal lines need.
    if ((dataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0) errors[i] = errno;
    ::close(fd);
  };
  // Syncs issued together share the file system's journal commits, where one after another each
  // waits for its own.
  constexpr size_t kSyncThreads = 8;
  const size_t threads = std::min(kSyncThreads, paths.size());
  if (threads == 1) {
    syncOne(0);
  } else {
    std::vector<std::thread> syncing;
    syncing.reserve(threads);
    for (size_t t = 0; t < threads; ++t) {
      syncing.emplace_back([&, t] {
        // The threads take interleaved indexes: with 10 paths and 8 threads, thread 0 takes 0 and
        // 8, thread 1 takes 1 and 9. Each writes only its own elements of errors, so no lock is
        // needed.
        for (size_t i = t; i < paths.size(); i += threads) syncOne(i);
      });
    }
    for (auto& s : syncing) s.join();
  }
  bool allSynced = true;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (errors[i] == 0) continue;
    allSynced = false;
    // Reported after the joins, so calls never overlap. roundMutex_ is still held, so the callback
    // must not start a round.
    if (onFailed_) onFailed_(paths[i], errors[i]);
  }
  return allSynced;
}

bool DurabilityRounds::SyncFolders(const std::vector<std::string>& folders) {
  bool synced = true;
  for (const std::string& folder : folders) {
    // A folder gone since holds nothing that needs its entries.
    if (SyncFolder(folder) || errno == ENOENT) continue;
    synced = false;
    if (onFailed_) onFailed_(folder, errno);
  }
  return synced;
}

}  // namespace sky
