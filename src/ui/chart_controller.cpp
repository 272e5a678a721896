/*
 * Joins the chart's data model to the panel that draws it and passes the window's requests on to
 * the model. Changes reach the panel through the model's listener calls, not through this class,
 * which itself listens only to report a name that could not be read.
 */
#include "ui/chart_controller.h"

#include "ui/chart_panel.h"

namespace sky {

ChartController::ChartController(EventTable& table, QWidget& window,
                                 std::function<void(const QString&)> reportError)
    : model_(table),
      reportError_(std::move(reportError)),
      panel_(std::make_unique<ChartPanel>(model_, &window)) {
  model_.AddListener(this);
}

// Runs while the model and panel both still exist; the panel is then destroyed first and takes
// itself off the model's listeners.
ChartController::~ChartController() { model_.RemoveListener(this); }

void ChartController::Rebuild() { model_.Rebuild(); }

void ChartController::ToggleAutoUpdate() { model_.ToggleAutoUpdate(); }

void ChartController::ToggleMarks() { model_.ToggleMarks(); }

void ChartController::SetAutoUpdate(bool on) { model_.SetAutoUpdate(on); }

void ChartController::SetMarksVisible(bool visible) { model_.SetMarksVisible(visible); }

void ChartController::PressZoomArrow(int direction) {
  // Only the sign counts, and zero goes left.
  model_.PressZoomArrow(direction > 0 ? ZoomArrow::kRight : ZoomArrow::kLeft);
}

void ChartController::ChartNameUnreadable(const std::string& message) {
  // The points before the row that could not be read stay in the series.
  reportError_(QString::fromStdString(message));
}

}  // namespace sky
