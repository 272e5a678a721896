/*
 * Turns table changes into immutable snapshots. A measurement is left with Measured, then the
 * row's append calls TableChanged, which either extends the latest snapshot or rebuilds it from
 * the table; both ways attach waiting measurements and end in Publish. Readers take the current
 * pointer under a short lock and keep their snapshot as long as they hold it, so published blocks
 * must not be modified.
 */
#include "web/table_snapshot.h"

#include <unordered_map>
#include <utility>

namespace sky {
namespace {

WebRow RowOf(const EventRowView& row) {
  return {std::string(row[kNumberColumn]), std::string(row[kNameColumn]),
          std::string(row[kDurationColumn]), std::string(row[kMarkColumn]), std::nullopt};
}

}  // namespace

std::optional<size_t> TableSnapshot::Find(std::string_view name) const {
  // Searching from the end makes a repeated name resolve to its newest row; testing before the
  // decrement keeps the unsigned index from wrapping at 0.
  for (size_t i = size_; i-- > 0;) {
    if ((*this)[i].name == name) return i;
  }
  return std::nullopt;
}

SnapshotFeed::SnapshotFeed(EventLog& log, EchoMeasures measures)
    : log_(log), loaded_(std::move(measures)) {
  Rebuild();
  log_.Table().AddListener(this);
}

SnapshotFeed::~SnapshotFeed() { log_.Table().RemoveListener(this); }

void SnapshotFeed::TableChanged(const TableChange& change) {
  // Appending is right only if the new rows directly follow the latest snapshot and reach the
  // table's end: with 300 rows known, first 301 and count 2 need a row count of 302. Any other
  // change rebuilds.
  const bool appended = change.kind == TableChangeKind::kRowsInserted && latest_ &&
                        change.first == static_cast<int>(latest_->size()) + 1 &&
                        change.first + change.count - 1 == log_.Table().RowCount();
  if (appended) {
    Append(change.first, change.count);
  } else {
    Rebuild();
  }
}

void SnapshotFeed::Rebuild() {
  // The table holds no measurements: a row keeps the one its name had in the last snapshot.
  const std::shared_ptr<const TableSnapshot> previous = latest_;
  // The keys and pointers refer into the previous snapshot, which the local shared_ptr keeps alive
  // until the rebuild ends.
  std::unordered_map<std::string_view, const EchoMeasure*> shown;
  for (size_t i = 0; previous && i < previous->size(); ++i) {
    const WebRow& row = (*previous)[i];
    if (row.echo) shown[row.name] = &*row.echo;
  }
  auto next = std::make_shared<TableSnapshot>();
  const EventTable& table = log_.Table();
  auto block = std::make_shared<TableSnapshot::Block>();
  for (int number = 1; number <= table.RowCount(); ++number) {
    if (block->size() == TableSnapshot::kBlockRows) {
      next->blocks_.push_back(std::move(block));
      block = std::make_shared<TableSnapshot::Block>();
    }
    WebRow row = RowOf(table.Row(number));
    // A waiting measurement wins over the one shown before, and that over the loaded file's;
    // taking it removes it, so a single row receives it.
    row.echo = TakeWaiting(row.name);
    if (!row.echo) {
      if (const auto was = shown.find(row.name); was != shown.end()) {
        row.echo = *was->second;
      } else if (const auto file = loaded_.find(row.name); file != loaded_.end()) {
        row.echo = file->second;
      }
    }
    block->push_back(std::move(row));
  }
  EchoMeasures().swap(loaded_);  // the snapshots hold them now
  waiting_.clear();
  if (!block->empty()) next->blocks_.push_back(std::move(block));
  next->size_ = static_cast<size_t>(table.RowCount());
  Publish(std::move(next));
}

void SnapshotFeed::Append(int first, int count) {
  auto next = std::make_shared<TableSnapshot>();
  // This copies block pointers, not rows; full blocks stay shared between snapshots.
  next->blocks_ = latest_->blocks_;
  next->size_ = latest_->size_;
  for (int number = first; number < first + count; ++number) {
    // At 256 rows the remainder is 0 and a new block opens; at 257 the last block is replaced by a
    // longer copy.
    if (next->size_ % TableSnapshot::kBlockRows == 0) {
      next->blocks_.push_back(std::make_shared<TableSnapshot::Block>());
    }
    // The last block is shared with the snapshots already handed out: it is copied, not grown.
    auto last = std::make_shared<TableSnapshot::Block>(*next->blocks_.back());
    last->reserve(TableSnapshot::kBlockRows);
    WebRow row = RowOf(log_.Table().Row(number));
    row.echo = TakeWaiting(row.name);
    last->push_back(std::move(row));
    next->blocks_.back() = std::move(last);
    ++next->size_;
  }
  // A measurement whose row did not come right after it belongs to no row.
  waiting_.clear();
  Publish(std::move(next));
}

void SnapshotFeed::Measured(std::string_view name, EchoMeasure measure) {
  waiting_.emplace_back(std::string(name), std::move(measure));
}

std::optional<EchoMeasure> SnapshotFeed::TakeWaiting(std::string_view name) {
  for (auto at = waiting_.begin(); at != waiting_.end(); ++at) {
    if (at->first != name) continue;
    EchoMeasure measure = std::move(at->second);
    waiting_.erase(at);
    return measure;
  }
  return std::nullopt;
}

void SnapshotFeed::Publish(std::shared_ptr<TableSnapshot> next) {
  next->version = ++version_;
  next->audioFolder = log_.Identity().AudioFolder;
  next->tableName = log_.Identity().TableFileName;
  // The pointer is copied here before the exchange below moves it away; the next append starts
  // from latest_ without taking the lock.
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
