#include "web/table_snapshot.h"

#include <utility>

namespace sky {
namespace {

WebRow RowOf(const EventRowView& row) {
  return {std::string(row[kNumberColumn]), std::string(row[kNameColumn]),
          std::string(row[kDurationColumn]), std::string(row[kMarkColumn])};
}

}  // namespace

std::optional<size_t> TableSnapshot::Find(std::string_view name) const {
  for (size_t i = size_; i-- > 0;) {
    if ((*this)[i].name == name) return i;
  }
  return std::nullopt;
}

SnapshotFeed::SnapshotFeed(EventLog& log) : log_(log) {
  Rebuild();
  log_.Table().AddListener(this);
}

SnapshotFeed::~SnapshotFeed() { log_.Table().RemoveListener(this); }

void SnapshotFeed::TableChanged(const TableChange& change) {
  const bool appended = change.kind == TableChangeKind::RowsInserted && latest_ &&
                        change.first == static_cast<int>(latest_->size()) + 1 &&
                        change.first + change.count - 1 == log_.Table().RowCount();
  if (appended) {
    Append(change.first, change.count);
  } else {
    Rebuild();
  }
}

void SnapshotFeed::Rebuild() {
  auto next = std::make_shared<TableSnapshot>();
  const EventTable& table = log_.Table();
  auto block = std::make_shared<TableSnapshot::Block>();
  for (int number = 1; number <= table.RowCount(); ++number) {
    if (block->size() == TableSnapshot::kBlockRows) {
      next->blocks_.push_back(std::move(block));
      block = std::make_shared<TableSnapshot::Block>();
    }
    block->push_back(RowOf(table.Row(number)));
  }
  if (!block->empty()) next->blocks_.push_back(std::move(block));
  next->size_ = static_cast<size_t>(table.RowCount());
  Publish(std::move(next));
}

void SnapshotFeed::Append(int first, int count) {
  auto next = std::make_shared<TableSnapshot>();
  next->blocks_ = latest_->blocks_;
  next->size_ = latest_->size_;
  for (int number = first; number < first + count; ++number) {
    if (next->size_ % TableSnapshot::kBlockRows == 0) {
      next->blocks_.push_back(std::make_shared<TableSnapshot::Block>());
    }
    // The last block is shared with the snapshots already handed out: it is copied, not grown.
    auto last = std::make_shared<TableSnapshot::Block>(*next->blocks_.back());
    last->reserve(TableSnapshot::kBlockRows);
    last->push_back(RowOf(log_.Table().Row(number)));
    next->blocks_.back() = std::move(last);
    ++next->size_;
  }
  Publish(std::move(next));
}

void SnapshotFeed::Publish(std::shared_ptr<TableSnapshot> next) {
  next->version = ++version_;
  next->audioFolder = log_.Identity().AudioFolder;
  next->tableName = log_.Identity().TableFileName;
  latest_ = next;
  std::shared_ptr<const TableSnapshot> old;
  {
    std::lock_guard lock(currentMutex_);
    old = std::exchange(current_, std::move(next));
  }
  // The snapshot it replaces is let go outside the lock (the last reader may free it instead).
}

std::shared_ptr<const TableSnapshot> SnapshotFeed::Current() const {
  std::lock_guard lock(currentMutex_);
  return current_;
}

}  // namespace sky
