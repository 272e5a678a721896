// The event grid (eventtable) over the table model, and the status row under it: the count
// (Label_allevent), the mode (Label_mode) and the table's name (Label_message).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "eventlog/event_table_observer.h"

class QLabel;
class QTableView;
class QWidget;

namespace sky {

class EventTable;
class EventTableModel;

class EventTablePanel final : public QObject, private EventTableListener {
  Q_OBJECT
 public:
  // The widgets are made children of window; the window places them.
  EventTablePanel(EventTable& table, QWidget* window);
  ~EventTablePanel() override;

  // The grid hosts the popup menu and its shortcuts: attach is given the widget to attach to.
  void OfferMenuHost(const std::function<void(QWidget*)>& attach) const;

  // The count label from the table; the status row follows its width.
  void ShowCount();
  // The grid from gridTop down to the status row, and the status row above the control panel
  // (whose top is given), across the window's width: the count, then the mode right after it,
  // then the table's name to the right edge. Column 0 keeps its width; the others share the
  // rest, as the resize rule gives them.
  void Place(int gridTop, int controlPanelTop, int windowWidth);
  // The mode label's caption and text colour; now: painted before this returns.
  void ShowMode(const QString& caption, const QColor& color, bool now = false);
  QString ModeText() const;
  // The message label (the table's name, or what went wrong); now: painted before this returns.
  void ShowMessage(const QString& text, bool now = false);
  void SetMessageToolTip(const QString& toolTip);
  // While disabled the grid takes no clicks, double clicks or keys.
  void SetInputEnabled(bool enabled);

 signals:
  // A double click on a row, or Enter in the grid.
  void rowActivated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The grid's current row and the count label follow the table. Main thread.
  void TableChanged(const TableChange& change) override;
  void CurrentRowChosen(int row) override;
  void FollowCurrentRow();
  void PlaceStatusRow(int controlPanelTop, int windowWidth);
  void FitColumns();
  int CountWidth() const;
  int ModeWidth() const;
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
