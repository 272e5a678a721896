// The hourly chart region at the bottom of the window (Chart1 with its bar series Series1) and
// its zoom control UpDown7. It draws the core's hourly chart model as the model tells its
// changes and keeps no counts of its own: a rebuild copies the model's points, an append touches
// only the last one.
#pragma once

#include <QWidget>

#include "statistics/hourly_chart.h"

class QCustomPlot;
class QCPBars;

namespace sky {

class UpDown;

class ChartPanel final : public QWidget, private HourlyChartListener {
  Q_OBJECT
 public:
  // Listens to model until destroyed.
  ChartPanel(HourlyChart& model, QWidget* parent);
  ~ChartPanel() override;

 signals:
  // An arrow of UpDown7 moved its position: +1 right (next), -1 left (previous).
  void zoomPressed(int direction);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The wheel and the keys on the chart.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChartChanged(ChartChange change) override;
  // Every point anew, the newest page in view.
  void Redraw();
  // One event was counted into the series' last point or added as a new one.
  void RedrawLast();
  // The marks or the page size changed: the page keeps its first point.
  void Refresh();
  // The page moved by a number of points, within the first and the newest page.
  void Scroll(int points);
  int FirstPointInView() const;
  bool NewestInView() const;
  void ShowPage(int firstPoint);
  void FitPageToModel();
  void PlaceMarks();

  HourlyChart& model_;
  QCustomPlot* chart_;
  QCPBars* series1_;
  UpDown* upDown7_;
  int lastZoom_ = 0;
  int wheelRest_ = 0;  // wheel turns of less than a notch, kept for the next
};

}  // namespace sky
