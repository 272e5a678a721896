#include "ui/chart_panel.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "statistics/hourly_chart.h"
#include "ui/up_down.h"

namespace sky {
namespace {

// Date-time values count days from 30 December 1899; the axis counts seconds from 1970.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kHour = 3600.0;
const QColor kBarColor(0x80, 0x80, 0xFF);  // 0xFF8080 as blue, green, red
constexpr int kMarkLinePixels = 8;
constexpr int kZoomStrip = 16;  // above the bars: the zoom control's place

double AxisSeconds(double dateTime) { return (dateTime - kUnixEpochDays) * kSecondsPerDay; }

// Labels a whole number of hours apart, an hour where there is room for it.
class HourTicker final : public QCPAxisTickerDateTime {
 protected:
  double getTickStep(const QCPRange& range) override {
    const double hours = std::max(1.0, std::ceil(range.size() / kHour / mTickCount));
    return hours * kHour;
  }
};

}  // namespace

ChartPanel::ChartPanel(HourlyChart& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("ChartPanel");
  chart_ = new QCustomPlot(this);
  chart_->setObjectName("Chart1");
  chart_->setAccessibleName("Диаграмма");
  chart_->setBackground(Qt::white);
  chart_->setNoAntialiasingOnDrag(true);
  QFont small = font();
  small.setPixelSize(9);

  auto ticker = QSharedPointer<HourTicker>::create();
  ticker->setDateTimeFormat("dd.MM.yyyy hh:mm");
  ticker->setDateTimeSpec(Qt::UTC);
  ticker->setTickCount(4);
  chart_->xAxis->setTicker(ticker);
  chart_->xAxis->setTickLabelFont(small);
  auto counts = QSharedPointer<QCPAxisTickerFixed>::create();
  counts->setTickStep(1);
  counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
  for (QCPAxis* axis : {chart_->yAxis, chart_->yAxis2}) {
    axis->setVisible(true);
    axis->setTicker(counts);
    axis->setTickLabelFont(small);
    axis->setNumberFormat("f");
    axis->setNumberPrecision(0);
  }
  // The series is drawn against both value axes: the right one follows the left.
  connect(chart_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), chart_->yAxis2,
          qOverload<const QCPRange&>(&QCPAxis::setRange));

  series1_ = new QCPBars(chart_->xAxis, chart_->yAxis);
  series1_->setName("Series1");
  series1_->setWidthType(QCPBars::wtAxisRectRatio);
  series1_->setPen(QPen(kBarColor.darker(130)));
  QLinearGradient gradient(0, 0, 0, 1);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, kBarColor.lighter(140));
  gradient.setColorAt(1, kBarColor);
  series1_->setBrush(gradient);
  chart_->legend->setVisible(false);

  // Panning along the time axis only; a pan keeps the page's width. The wheel scrolls by a
  // point (with Ctrl it zooms, as the arrows of UpDown7 do), the arrow keys turn pages.
  chart_->setInteractions(QCP::iRangeDrag);
  chart_->axisRect()->setRangeDrag(Qt::Horizontal);
  chart_->setFocusPolicy(Qt::ClickFocus);
  chart_->installEventFilter(this);
  chart_->setToolTip(
      "Колесо мыши: прокрутка по часам, Ctrl+колесо: масштаб; ← →, PgUp, PgDn: по страницам, "
      "Home, End: первая и последняя страницы; можно тянуть мышью");
  // A strip above the bars for the zoom control, off the axes and their labels.
  chart_->axisRect()->setAutoMargins(QCP::msLeft | QCP::msRight | QCP::msBottom);
  chart_->axisRect()->setMargins(QMargins(0, kZoomStrip, 0, 0));
  connect(chart_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { PlaceMarks(); });

  upDown7_ = new UpDown(Qt::Horizontal, 0, HourlyChart::kZoomMax, 1, this);
  upDown7_->setObjectName("UpDown7");
  upDown7_->setAccessibleName("Масштабирование");
  upDown7_->setToolTip("Масштабирование");
  upDown7_->setGeometry(4, 2, 25, 9);
  connect(upDown7_, &QAbstractSlider::valueChanged, this, [this](int value) {
    const int direction = value > lastZoom_ ? 1 : -1;
    lastZoom_ = value;
    emit zoomPressed(direction);
  });
  resize(407, 195);
  Redraw();
  model_.AddListener(this);
}

ChartPanel::~ChartPanel() { model_.RemoveListener(this); }

void ChartPanel::ChartChanged(ChartChange change) {
  switch (change) {
    case ChartChange::kAll:
      return Redraw();
    case ChartChange::kLastPoint:
      return RedrawLast();
    case ChartChange::kDisplay:
      return Refresh();
  }
}

void ChartPanel::resizeEvent(QResizeEvent*) {
  chart_->setGeometry(rect());
  upDown7_->raise();
}

void ChartPanel::Redraw() {
  const auto& points = model_.Series1().Points();
  QVector<QCPBarsData> data;
  data.reserve(static_cast<qsizetype>(points.size()));
  for (const ChartPoint& p : points) data.append(QCPBarsData(AxisSeconds(p.x), p.y));
  // The model keeps its points in X order.
  series1_->data()->set(data, true);
  FitPageToModel();
  ShowPage(std::max(0, static_cast<int>(points.size()) - model_.PointsPerPage()));
}

void ChartPanel::RedrawLast() {
  const size_t count = model_.Series1().Count();
  QCPBarsDataContainer& data = *series1_->data();
  if (count == 0) return Redraw();
  const ChartPoint& last = model_.Series1().Points().back();
  if (static_cast<size_t>(data.size()) == count && !data.isEmpty()) {
    // The event was counted into the last point.
    (data.end() - 1)->value = last.y;
  } else if (static_cast<size_t>(data.size()) + 1 == count &&
             (data.isEmpty() || AxisSeconds(last.x) >= (data.end() - 1)->key)) {
    data.add(QCPBarsData(AxisSeconds(last.x), last.y));
  } else {
    // A point went in before others (the clock went back): copy them all.
    return Redraw();
  }
  FitPageToModel();
  ShowPage(std::max(0, static_cast<int>(count) - model_.PointsPerPage()));
}

int ChartPanel::FirstPointInView() const {
  const auto& points = model_.Series1().Points();
  int first = 0;
  const double left = chart_->xAxis->range().lower;
  while (first < static_cast<int>(points.size()) && AxisSeconds(points[first].x) < left) ++first;
  return std::min(first, std::max(0, static_cast<int>(points.size()) - 1));
}

bool ChartPanel::NewestInView() const {
  const auto& points = model_.Series1().Points();
  return points.empty() || AxisSeconds(points.back().x) <= chart_->xAxis->range().upper;
}

void ChartPanel::Refresh() {
  FitPageToModel();
  // The zoom or the marks changed only: the page keeps its first point, or, when it showed the
  // newest point, keeps that at its right edge, so that a larger page brings older hours in.
  const int count = static_cast<int>(model_.Series1().Count());
  ShowPage(NewestInView() ? std::max(0, count - model_.PointsPerPage()) : FirstPointInView());
}

void ChartPanel::Scroll(int points) {
  const int count = static_cast<int>(model_.Series1().Count());
  const int last = std::max(0, count - model_.PointsPerPage());
  ShowPage(std::clamp(FirstPointInView() + points, 0, last));
}

bool ChartPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != chart_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    for (int i = 0; i < std::abs(notches); ++i) {
      if (wheel->modifiers() & Qt::ControlModifier) {
        // Up shows fewer points, larger; down more of them.
        upDown7_->setValue(upDown7_->value() + (notches > 0 ? -1 : 1));
      } else {
        // Up goes back in time, down forward.
        Scroll(notches > 0 ? -1 : 1);
      }
    }
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int page = model_.PointsPerPage();
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Left:
      case Qt::Key_PageUp:
        Scroll(-page);
        return true;
      case Qt::Key_Right:
      case Qt::Key_PageDown:
        Scroll(page);
        return true;
      case Qt::Key_Home:
        ShowPage(0);
        return true;
      case Qt::Key_End:
        Scroll(static_cast<int>(model_.Series1().Count()));
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ChartPanel::FitPageToModel() {
  // Each point on a page gets its share of the width, the bar 90 percent of it.
  series1_->setWidth(0.9 / model_.PointsPerPage());
}

void ChartPanel::ShowPage(int firstPoint) {
  const auto& points = model_.Series1().Points();
  const int perPage = model_.PointsPerPage();
  if (points.empty()) {
    chart_->xAxis->setRange(0, perPage * kHour);
    chart_->xAxis->setTickLabels(false);
  } else {
    chart_->xAxis->setTickLabels(true);
    const double from = AxisSeconds(points[static_cast<size_t>(firstPoint)].x);
    const size_t lastIndex =
        std::min(points.size() - 1, static_cast<size_t>(firstPoint + perPage - 1));
    // A last page with fewer points keeps a full page's scale: a point an hour.
    const double span =
        std::max(AxisSeconds(points[lastIndex].x) - from, static_cast<double>(perPage - 1) * kHour);
    const double margin = span / (2.0 * std::max(1, perPage - 1));
    chart_->xAxis->setRange(from - margin, from + span + margin);
    // The value axes fit the page's bars, whatever the table holds elsewhere.
    double top = 1;
    for (size_t i = static_cast<size_t>(firstPoint); i <= lastIndex; ++i) {
      top = std::max(top, points[i].y);
    }
    chart_->yAxis->setRange(0, top * 1.15 + 0.5);
  }
  PlaceMarks();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartPanel::PlaceMarks() {
  chart_->clearItems();
  if (!model_.MarksVisible()) return;
  const QCPRange range = chart_->xAxis->range();
  const auto& data = *series1_->data();
  auto it = data.findBegin(range.lower, false);
  const auto end = data.findEnd(range.upper, false);
  // Only the bars in view carry a mark; a page holds at most a few hundred.
  for (int placed = 0; it != end && placed < 500; ++it, ++placed) {
    auto* line = new QCPItemLine(chart_);
    line->start->setCoords(it->key, it->value);
    line->end->setParentAnchor(line->start);
    line->end->setType(QCPItemPosition::ptAbsolute);
    line->end->setCoords(0, -kMarkLinePixels);
    line->setPen(QPen(Qt::gray));
    auto* mark = new QCPItemText(chart_);
    mark->position->setParentAnchor(line->end);
    mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    mark->setText(QString::number(it->value, 'f', 0));
    mark->setBrush(QColor(0xFF, 0xFF, 0xE1));
    mark->setPen(QPen(Qt::black));
    mark->setPadding(QMargins(2, 0, 2, 0));
    QFont small = font();
    small.setPixelSize(9);
    mark->setFont(small);
  }
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace sky
