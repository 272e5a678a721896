// The hourly chart region at the bottom of the window (Chart1) with its zoom control UpDown7.
#pragma once

#include <QWidget>

class QCustomPlot;

namespace sky {

class UpDown;

class ChartPanel final : public QWidget {
 public:
  explicit ChartPanel(QWidget* parent);
  QCustomPlot* Chart1() const { return chart_; }
  UpDown* UpDown7() const { return upDown7_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCustomPlot* chart_;
  UpDown* upDown7_;
};

}  // namespace sky
