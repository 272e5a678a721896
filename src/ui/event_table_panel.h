// The event grid (eventtable) over the table model, and the status row under it: the count
// (Label_allevent), the mode (Label_mode) and the table's name (Label_message).
#pragma once

#include <QObject>
#include <QString>

#include "eventlog/event_table_observer.h"

class QLabel;
class QTableView;
class QWidget;

namespace sky {

class EventTable;
class EventTableModel;

class EventTablePanel final : public QObject, public EventTableListener {
  Q_OBJECT
 public:
  // The widgets are made children of window; the window places them.
  EventTablePanel(EventTable& table, QWidget* window);
  ~EventTablePanel() override;

  QTableView* View() const { return view_; }
  EventTableModel* Model() const { return model_; }
  QLabel* Label_allevent() const { return allEvent_; }
  QLabel* Label_mode() const { return mode_; }
  QLabel* Label_message() const { return message_; }

  // The grid's current row and the count label follow the table. Main thread.
  void TableChanged(const TableChange& change) override;
  void CurrentRowChosen(int row) override;
  void FollowCurrentRow();
  // The count label from the table; the status row follows its width.
  void ShowCount();
  // The status row above the control panel (whose top is given), across the window's width:
  // the count, then the mode right after it, then the table's name to the right edge.
  void PlaceStatusRow(int controlPanelTop, int windowWidth);
  // The mode label's caption and text colour.
  void ShowMode(const QString& caption, const QColor& color);
  // Column 0 keeps its width; the others share the rest, as the resize rule gives them.
  void FitColumns();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int CountWidth() const;
  EventTable& table_;
  EventTableModel* model_;
  QTableView* view_;
  QLabel* allEvent_;
  QLabel* mode_;
  QLabel* message_;
  int rowAtPress_ = 0;
  int controlPanelTop_ = 0;
  int windowWidth_ = 0;
};

}  // namespace sky
