// TForm1: the hourly chart's handlers; the model is the core's, the panel draws it.
#include <QAction>

#include "statistics/event_time_error.h"
#include "ui/actions.h"
#include "ui/chart_panel.h"
#include "ui/form.h"

namespace sky {

template <typename Step>
void TForm1::ChartStep(const Step& step) {
  try {
    step();
  } catch (const EventTimeError& error) {
    // The points before the row that could not be read stay in the series.
    Error(QString::fromUtf8(error.what()));
  }
}

void TForm1::Fillchart() {
  ChartStep([this] { chart_.Fillchart(log_.Table().Rows()); });
  chartPanel_->Redraw();
}

void TForm1::ChartEventAppended(std::string_view name) {
  if (!chart_.AutoUpdate()) return;
  ChartStep([&] { chart_.AddEvent(name); });
  chartPanel_->RedrawLast();
}

void TForm1::ChartRebuilt() { Fillchart(); }

void TForm1::N21Click() {
  ChartStep([this] { chart_.ToggleAutoUpdate(log_.Table().Rows()); });
  chartPanel_->Redraw();
}

void TForm1::N22Click() {
  chart_.ToggleMarks();
  chartPanel_->Refresh();
}

void TForm1::UpDown7Click(int direction) {
  chart_.PressZoomArrow(direction > 0 ? ZoomArrow::kRight : ZoomArrow::kLeft);
  chartPanel_->Refresh();
}

}  // namespace sky
