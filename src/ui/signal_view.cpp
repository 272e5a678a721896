/*
 * Shows the sound file of the event table's current row as a picture with three labels over it. A
 * chosen row goes through FileView, which has the wave view read the file, then refreshes the
 * labels and calls Repaint; Repaint has the view paint a surface of the box's size and hands it
 * over as an image. Fill mode and contrast changes only repaint, without reading the file again.
 * The wave view and the event log are held by reference and must outlive this widget.
 */
#include "ui/signal_view.h"

#include <QLabel>
#include <QPainter>

#include "eventlog/echo_of_event.h"
#include "eventlog/event_log.h"
#include "platform/surface_image.h"
#include "ui/up_down.h"

namespace sky {
namespace {

constexpr int kMargin = 4;
const QColor kPanelGreen(5, 22, 5);

QLabel* ViewLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // Mouse events pass through the label to the picture beneath, which hosts the popup menu.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setStyleSheet("color: rgb(200, 230, 200); background: transparent;");
  label->move(x, y);
  label->adjustSize();
  return label;
}

}  // namespace

WaveBoxWidget::WaveBoxWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("WaveBox");
  setAccessibleName("Звуковой файл");
  // Qt then erases nothing before painting, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaveBoxWidget::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void WaveBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Covers whatever the picture does not reach, and the whole box before the first picture is set.
  p.fillRect(rect(), kPanelGreen);
  p.drawImage(0, 0, picture_);
}

SignalView::SignalView(WaveView& view, EventLog& log, QWidget* parent)
    : QWidget(parent), view_(view), log_(log) {
  setObjectName("Panel1");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kPanelGreen);
  setPalette(palette);
  // Created before the labels: later siblings stack on top, so the labels stay visible over the
  // picture.
  waveBox_ = new WaveBoxWidget(this);
  waveBox_->setGeometry(kMargin, kMargin, 399, kViewHeight);
  labelName_ = ViewLabel(this, "LabelName", "Файл", 4, 4);
  labelFormat_ = ViewLabel(this, "LabelFormat", "Формат", 4, 146);
  labelTime_ = ViewLabel(this, "LabelTime", "Время:", 322, 146);
  upDown8_ = new UpDown(Qt::Horizontal, 1, 99, 2, this);
  upDown8_->setObjectName("UpDown8");
  upDown8_->setAccessibleName("Контраст");
  upDown8_->setToolTip("Контраст");
  upDown8_->setGeometry(288, 148, 29, 9);
  // Set before the connection below, so the starting position is not told as a move.
  upDown8_->setValue(10);
  upDown8_->hide();
  connect(upDown8_, &UpDown::valueChanged, this, &SignalView::contrastChanged);
  resize(407, 165);
  log_.Table().AddListener(this);
}

SignalView::~SignalView() { log_.Table().RemoveListener(this); }

void SignalView::CurrentRowChosen(int row) {
  const auto path = log_.AudioPathOfRow(row);
  // Cleared before the early return, so a row without a file does not keep the previous event's
  // measurements.
  ShowEchoSummary({});
  if (!path || FileView(*path) == WaveReadResult::kNoFile) return;
  // A table recorded with the tone detector has its measurements beside it: the chosen event's
  // class, SNR and Doppler follow its file's name.
  const auto echo = EchoOfEvent(log_.Identity().TablePath(), log_.Table().Cell(row, kNameColumn));
  const QString summary = echo ? QString::fromStdString(EchoSummary(*echo)) : QString();
  if (echo) {
    // Has to come after FileView, which resets the label to the plain name; that also keeps
    // summaries from piling up from row to row.
    labelName_->setText(labelName_->text() + "  " +
                        QString::fromStdString(EchoSummary(*echo, true)));
    labelName_->adjustSize();
  }
  ShowEchoSummary(summary);
}

void SignalView::ShowEchoSummary(const QString& summary) {
  labelName_->setToolTip(summary);
  waveBox_->setAccessibleDescription(summary);
}

void SignalView::TableAboutToChange(const TableChange&) {
  // Taken before the change, because after a reset the old row count can no longer be asked for.
  hadRows_ = log_.Table().EventCount() > 0;
}

void SignalView::TableChanged(const TableChange& change) {
  // A removed row's file may be gone with it; the row chosen after it is told on its own. After a
  // reset (a new, loaded or damaged table) nothing of the rows before stays on screen: the row
  // chosen then shows its own file, or nothing when its file is missing. An empty window stays as
  // it is.
  const bool replaced = change.kind == TableChangeKind::kReset && (hadRows_ || view_.WaveLoaded());
  // Removing rows clears the view whichever row was shown. A reset of an empty table still clears
  // when a wave is loaded; with neither rows nor a wave nothing is touched.
  if (change.kind == TableChangeKind::kRowsRemoved || replaced) WavBoxClear();
}

void SignalView::OfferMenuHost(const std::function<void(QWidget*)>& attach) const {
  attach(waveBox_);
}

int SignalView::ContrastPosition() const { return upDown8_->value(); }

void SignalView::ShowContrastPosition(int position) { upDown8_->setValue(position); }

void SignalView::ShowContrastControl(bool shown) { upDown8_->setVisible(shown); }

void SignalView::ShowCurrentRowFile() {
  if (log_.Table().EventCount() > 0) CurrentRowChosen(log_.Table().CurrentRow());
}

void SignalView::FitWidth(int width) {
  resize(width, 165);
  // A width of 407 gives 407 - 2 * 4 = 399, the box's starting width; wider windows stop at
  // kSpectrogramColumns.
  waveBox_->resize(std::min(width - 2 * kMargin, kSpectrogramColumns), kViewHeight);
  PlaceLabelTime();
}

void SignalView::PlaceLabelTime() {
  labelTime_->adjustSize();
  // Right-aligned inside the box: with the box at 4 and 399 wide its right edge is 402, so a label
  // 60 wide starts at 340.
  labelTime_->move(waveBox_->geometry().right() - labelTime_->width() - 2, 146);
}

WaveReadResult SignalView::FileView(const std::filesystem::path& path) {
  const auto outcome = view_.FileView(path, waveBox_->width(), waveBox_->height());
  // A missing file leaves labels and picture as they were. One that fails to open changes the name
  // label only; other outcomes refresh everything.
  if (outcome == WaveReadResult::kNoFile) return outcome;
  ShowLabels(outcome != WaveReadResult::kOpenFailed);
  if (outcome != WaveReadResult::kOpenFailed) Repaint();
  return outcome;
}

void SignalView::WavBoxClear() {
  view_.Clear();
  ShowEchoSummary({});
  // Follows Clear, since the labels take their text from the wave view.
  ShowLabels(true);
  Repaint();
}

void SignalView::n12Click() {
  view_.ToggleFillMode();
  Repaint();
}

void SignalView::UpDown8Changing(int contrast) {
  view_.SetContrast(contrast);
  Repaint();
}

void SignalView::Repaint() {
  PixelSurface surface(waveBox_->width(), waveBox_->height());
  view_.PaintView(surface);
  waveBox_->SetPicture(ImageOfSurface(surface));
}

void SignalView::ShowLabels(bool all) {
  labelName_->setText(QString::fromStdString(view_.LabelName()));
  labelName_->adjustSize();
  if (!all) return;
  labelFormat_->setText(QString::fromStdString(view_.LabelFormat()));
  labelFormat_->adjustSize();
  labelTime_->setText(QString::fromStdString(view_.LabelTime()));
  PlaceLabelTime();
}

}  // namespace sky
