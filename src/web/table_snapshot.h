// What the web server knows of the table: immutable snapshots of its rows and audio folder,
// published by the thread that changes the table and read by the server's threads without any
// lock of the recorder. Rows are kept in shared blocks, so a new event copies one block at most.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eventlog/event_log.h"
#include "eventlog/event_row.h"
#include "eventlog/event_table_observer.h"
#include "web/echo_measures.h"

namespace sky {

struct WebRow {
  std::string number;
  std::string name;
  std::string duration;
  std::string mark;
  std::optional<EchoMeasure> echo;  // with the tone detector, when known
};

class TableSnapshot {
 public:
  static constexpr size_t kBlockRows = 256;
  using Block = std::vector<WebRow>;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // index counts from 0.
  const WebRow& operator[](size_t index) const {
    return (*blocks_[index / kBlockRows])[index % kBlockRows];
  }
  // The index of the last row named name.
  std::optional<size_t> Find(std::string_view name) const;

  uint64_t version = 0;  // rises with every published snapshot
  std::filesystem::path audioFolder;
  std::string tableName;  // the table file's name without its folder

 private:
  friend class SnapshotFeed;
  std::vector<std::shared_ptr<const Block>> blocks_;
  size_t size_ = 0;
};

class SnapshotFeed final : private EventTableListener {
 public:
  // The table's thread, before recording: takes the first snapshot and follows the table.
  // measures: those of the loaded table's events (from its echoes file).
  explicit SnapshotFeed(EventLog& log, EchoMeasures measures = {});
  // The table's thread, after recording.
  ~SnapshotFeed() override;
  SnapshotFeed(const SnapshotFeed&) = delete;
  SnapshotFeed& operator=(const SnapshotFeed&) = delete;

  // Any thread.
  std::shared_ptr<const TableSnapshot> Current() const;

  // The table's thread, inside the row append, just before the row of the event named name is
  // appended: what the tone detector measured of it, published with the row, so that no reader
  // sees the row without it.
  void Measured(std::string_view name, EchoMeasure measure);

 private:
  // Where the table changes: the capture worker inside its synchronised call (the workers' lock
  // held), or the main thread. Copies memory only.
  void TableChanged(const TableChange& change) override;
  void Rebuild();
  void Append(int first, int count);
  std::optional<EchoMeasure> TakeWaiting(std::string_view name);
  void Publish(std::shared_ptr<TableSnapshot> next);

  EventLog& log_;
  uint64_t version_ = 0;
  std::shared_ptr<const TableSnapshot> latest_;  // the table's thread's own copy
  // The table's thread's: measurements whose rows are about to come (gone once they have come),
  // and those of the loaded table, until the first snapshot holds them.
  std::vector<std::pair<std::string, EchoMeasure>> waiting_;
  EchoMeasures loaded_;
  // Held only to copy or replace the pointer: never across a request, never for I/O.
  mutable std::mutex currentMutex_;
  std::shared_ptr<const TableSnapshot> current_;
};

}  // namespace sky
