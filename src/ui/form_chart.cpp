// TForm1: the hourly chart's handlers; the chart controller keeps the model and its panel.
#include "ui/chart_controller.h"
#include "ui/form.h"

namespace sky {

void TForm1::Fillchart() { chart_->Rebuild(); }

void TForm1::N21Click() { chart_->ToggleAutoUpdate(); }

void TForm1::N22Click() { chart_->ToggleMarks(); }

void TForm1::UpDown7Click(int direction) { chart_->PressZoomArrow(direction); }

}  // namespace sky
