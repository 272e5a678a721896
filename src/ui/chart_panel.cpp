#include "ui/chart_panel.h"

#include <qcustomplot.h>

#include "ui/up_down.h"

namespace sky {

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("ChartPanel");
  chart_ = new QCustomPlot(this);
  chart_->setObjectName("Chart1");
  chart_->setAccessibleName("Диаграмма");
  chart_->setBackground(Qt::white);
  chart_->yAxis2->setVisible(true);
  chart_->xAxis->setTickLabels(false);
  chart_->yAxis2->setTickLabels(false);
  chart_->yAxis->setRange(0, 10);
  QFont small = font();
  small.setPixelSize(9);
  chart_->xAxis->setTickLabelFont(small);
  chart_->yAxis->setTickLabelFont(small);
  upDown7_ = new UpDown(Qt::Horizontal, 1, 20, 1, this);
  upDown7_->setObjectName("UpDown7");
  upDown7_->setAccessibleName("Масштабирование");
  upDown7_->setToolTip("Масштабирование");
  upDown7_->setGeometry(4, 180, 25, 9);
  resize(407, 195);
}

void ChartPanel::resizeEvent(QResizeEvent*) {
  chart_->setGeometry(rect());
  upDown7_->raise();
}

}  // namespace sky
