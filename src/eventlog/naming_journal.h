// The event files a recording is about to give their names, each announced beside the table
// (TABLE.evt.skyecholog-naming) before its name is taken, and put on the disk then or, with
// durability rounds (durability_rounds.h), in the round that syncs the file. An event's row reaches
// the row journal (row_journal.h) only after its file has its name, so a recorder killed in
// between leaves a file that no row names; the announcement lets the next recording into the
// table find that file by its identity and journal its row. Once the rows are journalled, the
// announcements are forgotten: the file holds only those of the events still on their way.
//
// One line an announcement, the fields separated by tabs: the event's base name, the first
// ordinal tried, the duration cell, and the device, inode, size and modification time of the
// file (an inode alone may have been reused by then). A line cut short by a kill is left out on
// reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/durability_rounds.h"

namespace sky {

std::filesystem::path NamingJournalPath(const std::filesystem::path& tablePath);
// Whether fileName is the naming journal of a table, and of which table file name.
bool IsNamingJournalName(std::string_view fileName, std::string* tableFileName = nullptr);

struct AnnouncedFile {
  std::string baseName;  // the name without "_<ordinal>"
  int64_t firstOrdinal = 0;
  std::string durationText;  // the row's duration cell
  // The file's identity: it keeps them when it takes its name.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;

  bool SameFile(const AnnouncedFile& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs;
  }
};

// The announcements of a naming journal file, in their order; none when there is no such file.
// False (with the reason) when it exists but cannot be read.
bool ReadNamingJournal(const std::filesystem::path& path, std::vector<AnnouncedFile>& files,
                       std::string* error = nullptr);

class NamingJournal {
 public:
  // With rounds (which must outlive it), announcements go to the disk in their next round.
  explicit NamingJournal(DurabilityRounds* rounds = nullptr) : rounds_(rounds) {}
  // The file goes unless it still holds announcements.
  ~NamingJournal();
  NamingJournal(const NamingJournal&) = delete;
  NamingJournal& operator=(const NamingJournal&) = delete;

  // Capture worker: announces that the finished file at temporary is about to be named
  // <baseName>_<ordinal>.wav in the audio folder of tablePath, and puts that on the disk (or
  // leaves it to the next round). Only
  // where the table's rows are journalled (its row journal exists), since only the next
  // recording into such a table reads it. False when nothing was announced.
  bool Announce(const std::filesystem::path& tablePath, const std::filesystem::path& temporary,
                std::string_view baseName, int64_t firstOrdinal, std::string_view durationText);
  // Host's side, after the rows of every announced file reached the row journal: they are
  // forgotten. The capture worker waits meanwhile.
  void Settle();

 private:
  bool OpenFor(const std::filesystem::path& tablePath);
  void Close();

  DurabilityRounds* rounds_ = nullptr;
  std::filesystem::path path_;
  int fd_ = -1;
  bool newName_ = false;  // the file was made since its name last went to the disk
  bool pending_ = false;  // announcements not yet settled
};

// Main thread, under the audio folder's claim, before the row journal of tablePath is read: the
// announced files that exist in audioFolder (found by their identity under a name of their base)
// get their rows appended to the row journal, and the naming journal goes. The number of rows
// appended, or nothing (with the reason) when the journals could not be read or written; the
// naming journal then stays.
std::optional<int> JournalAnnouncedFiles(const std::filesystem::path& tablePath,
                                         const std::filesystem::path& audioFolder,
                                         std::string* error = nullptr);

}  // namespace sky
