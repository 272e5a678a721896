// The grid's model: maps Qt's indexes onto the event table's rows and turns the table's change
// notices into Qt's insert, remove, changed and reset calls. It holds no copy of the rows. With
// no events the grid shows one empty row, which only this adapter knows of.
#pragma once

#include <QAbstractTableModel>

#include "eventlog/event_table_observer.h"

namespace sky {

class EventTable;

class EventTableModel final : public QAbstractTableModel, public EventTableListener {
  Q_OBJECT
 public:
  // Listens to the table until destroyed.
  explicit EventTableModel(EventTable& table, QObject* parent = nullptr);
  ~EventTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Main thread.
  void TableAboutToChange(const TableChange& change) override;
  void TableChanged(const TableChange& change) override;

 private:
  enum class Pending { None, Insert, Remove, Reset };
  EventTable& table_;
  Pending pending_ = Pending::None;
  // The change turns the empty row into an event's row or back: row 0 changes in place.
  bool placeholderChanges_ = false;
};

}  // namespace sky
