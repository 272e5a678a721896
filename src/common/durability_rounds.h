// Group commit for a recording's files: what the recorder writes (each event's file, and the
// lines it appends to its journals) reaches the page cache at once and in its order, which is all
// a killed process needs, since the cache outlives it; the syncs that make it last a power cut are
// gathered into rounds, at most one each interval, instead of one (or four) for every event. A
// sync costs a journal commit of the file system, milliseconds on a busy disk, so per event they
// cost more than all the rest of a recording of a file.
//
// A round syncs the event files first, then their folders, then the journals (and the folders of
// journals just created): after a power cut a journal names at most the files of the last round
// that did not reach the disk. Whoever writes a table that names the files runs a round first.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sky {

class DurabilityRounds {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kDefaultInterval{1000};
  // More files than this waiting start a round at once, so that a list never grows without end.
  static constexpr size_t kMaxFilesWaiting = 4096;

  // now: the clock that spaces the rounds (the steady clock unless a test gives its own).
  explicit DurabilityRounds(std::chrono::steady_clock::duration interval = kDefaultInterval,
                            Clock now = {});
  // A last round for whatever still waits.
  ~DurabilityRounds();
  DurabilityRounds(const DurabilityRounds&) = delete;
  DurabilityRounds& operator=(const DurabilityRounds&) = delete;

  // Any thread, once the file's bytes are written and it has its name: the file and its folder's
  // entry go to the disk in the next round, before every journal.
  void AddFile(const std::filesystem::path& file);
  // Any thread, after bytes were appended to the journal file (newName: it was just created, so
  // its folder's entry must go too): they go to the disk in the next round, after the files.
  void AddJournal(const std::filesystem::path& journal, bool newName = false);

  // Any thread: a round, when something waits and the last round began an interval ago or more.
  void RoundIfDue();
  // Any thread: everything added before the call is on the disk when it returns (a round that
  // another thread runs meanwhile is waited for). False when a sync failed.
  bool RoundNow();

  // Before the first add: told of each sync that failed (the path and errno), on the thread that
  // runs the round.
  void OnSyncFailed(std::function<void(const std::string& path, int error)> report) {
    onFailed_ = std::move(report);
  }

 private:
  struct Waiting {
    std::vector<std::string> files;
    std::vector<std::string> fileFolders;
    std::vector<std::string> journals;
    std::vector<std::string> journalFolders;
    bool Empty() const { return files.empty() && journals.empty() && journalFolders.empty(); }
  };
  std::chrono::steady_clock::time_point Now() const;
  bool SyncData(const std::vector<std::string>& paths, bool dataOnly);
  bool SyncFolders(const std::vector<std::string>& folders);

  const std::chrono::steady_clock::duration interval_;
  const Clock now_;
  std::function<void(const std::string&, int)> onFailed_;
  std::mutex roundMutex_;  // one round at a time; held for its whole length
  std::mutex waitingMutex_;
  Waiting waiting_;
  std::chrono::steady_clock::time_point lastRound_;
};

}  // namespace sky
