/*
 * Presents the event table to Qt views as a read-only, four-column model. Cells are read from the
 * table on demand, so nothing is cached here. The table announces a change before and after making
 * it, and the two handlers turn that pair into Qt's begin and end calls. An empty table is shown
 * as one blank row, which both handlers must account for.
 */
#include "ui/event_table_model.h"

#include <algorithm>

#include "eventlog/event_table.h"

namespace sky {
namespace {

const char* const kHeaders[4] = {" №", " Начало (UTC)", " Длительность, с", " Аудио-файл"};
constexpr int kColumns = 4;

}  // namespace

EventTableModel::EventTableModel(EventTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  table_.AddListener(this);
}

EventTableModel::~EventTableModel() { table_.RemoveListener(this); }

int EventTableModel::rowCount(const QModelIndex& parent) const {
  // At least one row is reported, so an empty table still has its blank row.
  return parent.isValid() ? 0 : std::max(table_.RowCount(), 1);
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= kColumns) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  // Table rows count from 1, model rows from 0.
  const int row = index.row() + 1;
  // Reached for the blank row of an empty table.
  if (row > table_.RowCount()) return QString();
  const std::string_view cell = table_.Cell(row, static_cast<EventColumn>(index.column()));
  // The view need not end in a zero byte, so its length is passed.
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    return section >= 0 && section < kColumns ? QString(kHeaders[section]) : QVariant();
  }
  return section + 1;
}

Qt::ItemFlags EventTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Called before the change, so the row count here is still the old one. What was begun is kept in
// pending_, for TableChanged to close with the matching end call.
void EventTableModel::TableAboutToChange(const TableChange& change) {
  const int rows = table_.RowCount();
  placeholderChanges_ = false;
  pending_ = Pending::None;
  switch (change.kind) {
    case TableChangeKind::kRowsInserted:
      if (rows == 0) {
        // The empty row becomes the first new row; only the rest are inserted.
        placeholderChanges_ = true;
        // Three events put into an empty table insert model rows 1 to 2: the count goes from 1 to
        // 3, and row 0 is only refilled. A single event inserts nothing.
        if (change.count > 1) {
          beginInsertRows({}, 1, change.count - 1);
          pending_ = Pending::Insert;
        }
      } else {
        // Qt wants the first and last new row, from 0: first 3 and count 2 give rows 2 to 3.
        beginInsertRows({}, change.first - 1, change.first + change.count - 2);
        pending_ = Pending::Insert;
      }
      break;
    case TableChangeKind::kRowsRemoved:
      if (rows == change.count) {
        // Removing every event leaves the empty row in place of the first.
        placeholderChanges_ = true;
        if (change.count > 1) {
          beginRemoveRows({}, 1, change.count - 1);
          pending_ = Pending::Remove;
        }
      } else {
        beginRemoveRows({}, change.first - 1, change.first + change.count - 2);
        pending_ = Pending::Remove;
      }
      break;
    case TableChangeKind::kReset:
      beginResetModel();
      pending_ = Pending::Reset;
      break;
    case TableChangeKind::kCellChanged:
      break;
  }
}

void EventTableModel::TableChanged(const TableChange& change) {
  // Cleared as it is read, so that an end call cannot be repeated without a new begin.
  const Pending pending = std::exchange(pending_, Pending::None);
  if (pending == Pending::Insert) endInsertRows();
  if (pending == Pending::Remove) endRemoveRows();
  if (pending == Pending::Reset) endResetModel();
  // Row 0 stayed in place while its contents changed, so views are told to read it again, after
  // the row change is closed.
  if (std::exchange(placeholderChanges_, false)) {
    emit dataChanged(index(0, 0), index(0, kColumns - 1));
  }
  if (change.kind == TableChangeKind::kCellChanged && change.count > 0) {
    const int left = change.column == TableChange::kAllColumns ? 0 : change.column;
    const int right = change.column == TableChange::kAllColumns ? kColumns - 1 : change.column;
    emit dataChanged(index(change.first - 1, left), index(change.first + change.count - 2, right));
  }
}

}  // namespace sky
