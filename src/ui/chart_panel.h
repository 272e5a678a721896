// The hourly chart region at the bottom of the window (Chart1 with its bar series Series1) and
// its zoom control UpDown7. It draws the core's hourly chart model and keeps no counts of its
// own: a rebuild copies the model's points, an append touches only the last one.
#pragma once

#include <QWidget>

class QCustomPlot;
class QCPBars;

namespace sky {

class HourlyChart;
class UpDown;

class ChartPanel final : public QWidget {
  Q_OBJECT
 public:
  ChartPanel(const HourlyChart& model, QWidget* parent);
  QCustomPlot* Chart1() const { return chart_; }
  QCPBars* Series1() const { return series1_; }
  UpDown* UpDown7() const { return upDown7_; }

  // The series was rebuilt or emptied: every point anew, the newest page in view. Main thread.
  void Redraw();
  // One event was counted into the series' last point or added as a new one. Main thread.
  void RedrawLast();
  // The marks, the page size or the scroll position changed. Main thread.
  void Refresh();

 signals:
  // An arrow of UpDown7 moved its position: +1 right (next), -1 left (previous).
  void zoomPressed(int direction);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowPage(int firstPoint);
  void FitPageToModel();
  void PlaceMarks();

  const HourlyChart& model_;
  QCustomPlot* chart_;
  QCPBars* series1_;
  UpDown* upDown7_;
  int lastZoom_ = 0;
};

}  // namespace sky
