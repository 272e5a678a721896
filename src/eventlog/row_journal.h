// The rows a recording appended since its table file was last written, each written into a file
// of the recorder's own beside the table as it is appended (TABLE.evt.skyecholog-rows) and put
// on the disk then or, with durability rounds (durability_rounds.h), within the next round.
// A recorder killed between two saves of its table (or a power cut) loses none of its rows: the
// next recording into the table takes them back before it starts. The table file keeps its
// format; the journal goes once the table file holds its rows.
//
// Why a journal and not a save every minute: a save writes the whole table, so its cost grows
// with the table (seconds for millions of rows), while an appended row costs the same at any
// size and leaves nothing unsaved at any moment (after a power cut, at most a round's rows).
//
// The journal's records are those of the table file (three length-prefixed texts in code page
// 1251), without the count; a record cut short at the end (a kill in the middle of a write) is
// left out on reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/durability_rounds.h"
#include "eventlog/event_log.h"
#include "eventlog/event_row.h"
#include "eventlog/event_table.h"

namespace sky {

std::filesystem::path RowJournalPath(const std::filesystem::path& tablePath);
// Whether fileName is the journal of a table, and of which table file name.
bool IsRowJournalName(std::string_view fileName, std::string* tableFileName = nullptr);

// The rows of a journal file, in their order; none when there is no such file. False (with the
// reason) when it exists but cannot be read.
bool ReadRowJournal(const std::filesystem::path& journal, std::vector<EventRow>& rows,
                    std::string* error = nullptr);

// Appends rows to a journal file (created when missing) and puts them on the disk. False with
// the reason when that failed. Main thread, while no recording appends to it.
bool AppendRowJournal(const std::filesystem::path& journal, const std::vector<EventRow>& rows,
                      std::string* error = nullptr);

class RowJournal final : private EventTableListener {
 public:
  // The journal of tablePath, opened for appending (created when missing; rows already in it
  // stay), and from then on every row inserted into table is appended and synced, at once or,
  // with rounds (which must outlive the journal), in their next round. Null with the reason when
  // it cannot be opened. onError hears of the first append that fails, on the thread that
  // appended the row.
  static std::unique_ptr<RowJournal> Open(EventTable& table, const std::filesystem::path& tablePath,
                                          std::function<void(const std::string&)> onError,
                                          std::string* error = nullptr,
                                          DurabilityRounds* rounds = nullptr);
  // Stops listening and closes; the file stays unless it is empty.
  ~RowJournal() override;
  RowJournal(const RowJournal&) = delete;
  RowJournal& operator=(const RowJournal&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Where the rows appended so far end; read where the rows are appended (under the same lock).
  uint64_t Size() const { return size_; }
  // The table file holds the rows of the first bytes bytes now: they are dropped; the file goes
  // when that is all of it. Where the rows are appended (under the same lock).
  bool DropFirst(uint64_t bytes, std::string* error = nullptr);
  // The table file holds every row: the journal goes.
  void Remove();
  // Rows that reached the table without an insertion notice (rows held while no journal could
  // be opened), from index from on. False when they could not be written.
  bool AppendRows(const EventRows& rows, size_t from = 0);

 private:
  RowJournal(EventTable& table, std::filesystem::path path, int fd,
             std::function<void(const std::string&)> onError, DurabilityRounds* rounds);
  // The new name (or the appended bytes) go to the disk: now, or in the rounds' next round.
  void SyncName();
  bool SyncData();
  // Whichever thread appends the rows (the capture worker under the host's lock in the headless
  // front end).
  void TableChanged(const TableChange& change) override;
  bool Reopen(std::string* error);
  bool Write(const std::string& record);

  EventTable& table_;
  const std::filesystem::path path_;
  int fd_;
  uint64_t size_ = 0;
  std::function<void(const std::string&)> onError_;
  DurabilityRounds* rounds_;
  bool failed_ = false;
};

// After a killed recording: the rows of the current table's journal that the table lacks (by
// event name) are appended to it, in their order, and the audio marks worked out again; the
// files a killed recording had just named (naming_journal.h) are journalled first. The
// number of rows appended, or nothing (with the reason) when the journal cannot be read. Main
// thread (or the host's side, under its lock).
std::optional<int> TakeBackJournalRows(EventLog& log, std::string* error = nullptr);

}  // namespace sky
