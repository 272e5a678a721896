// The hourly chart at the bottom of the window: the core's chart model, which follows the event
// table for itself, and the panel that draws it. The window asks for a rebuild at the moments
// the table commands name (a stop, a load, a delete, a report, a new table). Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "statistics/hourly_chart.h"

class QWidget;

namespace sky {

class ChartPanel;
class EventTable;

class ChartController final : private HourlyChartListener {
 public:
  // The panel is a child of window; reportError shows a name the chart could not read.
  ChartController(EventTable& table, QWidget& window,
                  std::function<void(const QString&)> reportError);
  ~ChartController() override;
  ChartController(const ChartController&) = delete;
  ChartController& operator=(const ChartController&) = delete;

  // Fillchart: the chart drawn anew from the whole table, its newest page in view.
  void Rebuild();
  // "Обновлять диаграмму автоматически" (switching it on rebuilds) and "Отображать маркеры".
  void ToggleAutoUpdate();
  void ToggleMarks();
  // As the settings give them, without a rebuild.
  void SetAutoUpdate(bool on);
  void SetMarksVisible(bool visible);
  // An arrow of the zoom control: +1 right, -1 left.
  void PressZoomArrow(int direction);

  const HourlyChart& Model() const { return model_; }
  // The report rebuilds it after a report is written.
  HourlyChart& Model() { return model_; }
  ChartPanel& Panel() const { return *panel_; }

 private:
  void ChartNameUnreadable(const std::string& message) override;

  HourlyChart model_;
  std::function<void(const QString&)> reportError_;
  // Listens to the model, so it goes before it.
  std::unique_ptr<ChartPanel> panel_;
};

}  // namespace sky
