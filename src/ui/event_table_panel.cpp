#include "ui/event_table_panel.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

#include "eventlog/event_table.h"
#include "ui/event_table_model.h"

namespace sky {
namespace {

constexpr int kNumberColumnWidth = 32;
constexpr int kRowHeight = 16;
constexpr int kCountWidth = 120;
constexpr int kModeWidth = 150;
constexpr int kStatusHeight = 15;

// Colours go through the palette: a style sheet set again at each mode change made Qt resolve
// the label's font anew, and it came out larger than its neighbours'.
void SetStatusColor(QLabel* label, const QColor& text) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, text);
  label->setPalette(palette);
}

QLabel* StatusLabel(QWidget* parent, const char* name, const QColor& text) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAutoFillBackground(true);
  SetStatusColor(label, text);
  return label;
}

}  // namespace

EventTablePanel::EventTablePanel(EventTable& table, QWidget* window)
    : QObject(window), table_(table) {
  model_ = new EventTableModel(table, this);
  view_ = new QTableView(window);
  view_->setObjectName("eventtable");
  view_->setAccessibleName("Таблица событий");
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view_->setWordWrap(false);
  view_->setCornerButtonEnabled(false);
  view_->setTabKeyNavigation(false);
  view_->verticalHeader()->hide();
  // Fixed row heights let the grid place a million rows without measuring them.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view_->horizontalHeader()->setFixedHeight(kRowHeight + 2);
  view_->setColumnWidth(0, kNumberColumnWidth);
  view_->setCurrentIndex(model_->index(0, 0));
  view_->viewport()->installEventFilter(this);

  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) table_.SetCurrentRow(current.row() + 1);
          });
  // A click that leaves the row as it was still shows its file.
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && index.row() + 1 == rowAtPress_) table_.ChooseCurrentRowAgain();
  });

  connect(view_, &QTableView::doubleClicked, this, &EventTablePanel::rowActivated);
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* enter = new QShortcut(key, view_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, &EventTablePanel::rowActivated);
  }

  allEvent_ = StatusLabel(window, "Label_allevent", QColor(0, 255, 255));
  mode_ = StatusLabel(window, "Label_mode", QColor(255, 255, 255));
  message_ = StatusLabel(window, "Label_message", QColor(0, 255, 0));
  ShowCount();
  // After the model, so that the grid has its rows when the panel moves the current row.
  table_.AddListener(this);
}

EventTablePanel::~EventTablePanel() { table_.RemoveListener(this); }

void EventTablePanel::TableChanged(const TableChange&) {
  ShowCount();
  // A reset makes Qt forget the current index; the table's current row is the truth.
  FollowCurrentRow();
}

void EventTablePanel::CurrentRowChosen(int) { FollowCurrentRow(); }

bool EventTablePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
    rowAtPress_ = table_.CurrentRow();
  }
  // The right button opens the popup menu (Qt sends that apart from the press) and leaves the
  // current row, which "Удалить событие" deletes, as the user chose it.
  const auto type = event->type();
  if (watched == view_->viewport() &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
       type == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void EventTablePanel::FollowCurrentRow() {
  const QModelIndex wanted = model_->index(table_.CurrentRow() - 1, 0);
  if (view_->currentIndex().row() != wanted.row()) {
    view_->selectionModel()->setCurrentIndex(
        wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else if (!view_->selectionModel()->isRowSelected(wanted.row(), {})) {
    view_->selectionModel()->select(
        wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  view_->scrollTo(wanted);
}

void EventTablePanel::ShowCount() {
  allEvent_->setText(QString::fromStdString(table_.CountLabel()));
  if (windowWidth_ > 0 && allEvent_->width() != CountWidth()) {
    PlaceStatusRow(controlPanelTop_, windowWidth_);
  }
}

int EventTablePanel::ModeWidth() const {
  // Wide enough for the longest of its texts, so that none is cut and the table's name does not
  // move from one mode to the next; a text of its own pushes further.
  static const char* const kModes[] = {" Режим: Стоп",          " Режим: Ожидание",
                                       " Режим: Запись",        " Режим: Воспроизведение",
                                       " Режим: Сохранение...", "Режим: Выключение..."};
  const QFontMetrics metrics = mode_->fontMetrics();
  const int margins =
      2 * mode_->margin() + mode_->contentsMargins().left() + mode_->contentsMargins().right() + 4;
  int widest = mode_->sizeHint().width();
  for (const char* text : kModes) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(text)) + margins);
  }
  return std::max(kModeWidth, widest);
}

int EventTablePanel::CountWidth() const {
  // At least its design width; a count of millions takes more and pushes the mode along.
  return std::max(kCountWidth, allEvent_->sizeHint().width());
}

void EventTablePanel::PlaceStatusRow(int controlPanelTop, int windowWidth) {
  controlPanelTop_ = controlPanelTop;
  windowWidth_ = windowWidth;
  allEvent_->resize(CountWidth(), kStatusHeight);
  mode_->setGeometry(allEvent_->x() + allEvent_->width(), controlPanelTop - kStatusHeight,
                     ModeWidth(), kStatusHeight);
  const int messageLeft = mode_->x() + mode_->width();
  message_->setGeometry(messageLeft, mode_->y(), windowWidth - messageLeft, kStatusHeight);
  allEvent_->move(0, mode_->y());
}

void EventTablePanel::OfferMenuHost(const std::function<void(QWidget*)>& attach) const {
  attach(view_);
}

void EventTablePanel::Place(int gridTop, int controlPanelTop, int windowWidth) {
  PlaceStatusRow(controlPanelTop, windowWidth);
  view_->setGeometry(0, gridTop, windowWidth, mode_->y() - gridTop - 1);
  FitColumns();
}

void EventTablePanel::ShowMode(const QString& caption, const QColor& color, bool now) {
  mode_->setText(caption);
  SetStatusColor(mode_, color);
  if (windowWidth_ > 0 && mode_->width() != ModeWidth()) {
    PlaceStatusRow(controlPanelTop_, windowWidth_);
  }
  if (now) mode_->repaint();
}

QString EventTablePanel::ModeText() const { return mode_->text(); }

void EventTablePanel::ShowMessage(const QString& text, bool now) {
  message_->setText(text);
  if (now) message_->repaint();
}

void EventTablePanel::SetMessageToolTip(const QString& toolTip) { message_->setToolTip(toolTip); }

void EventTablePanel::SetInputEnabled(bool enabled) { view_->setEnabled(enabled); }

void EventTablePanel::FitColumns() {
  const int columns = model_->columnCount();
  const int rest = view_->width() - view_->columnWidth(0);
  for (int c = 1; c < columns; ++c) view_->setColumnWidth(c, rest / (columns - 1) + 1);
}

}  // namespace sky
