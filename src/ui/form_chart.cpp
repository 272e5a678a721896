// TForm1: the hourly chart's handlers; the model is the core's, the panel draws what it tells.
#include "statistics/hourly_chart.h"
#include "ui/form.h"

namespace sky {

void TForm1::ChartNameUnreadable(const std::string& message) {
  // The points before the row that could not be read stay in the series.
  Error(QString::fromStdString(message));
}

void TForm1::Fillchart() { chart_.Rebuild(); }

void TForm1::N21Click() { chart_.ToggleAutoUpdate(); }

void TForm1::N22Click() { chart_.ToggleMarks(); }

void TForm1::UpDown7Click(int direction) {
  chart_.PressZoomArrow(direction > 0 ? ZoomArrow::kRight : ZoomArrow::kLeft);
}

}  // namespace sky
