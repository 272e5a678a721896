// The hourly chart as a model: the series Series1 built from the table's event names, its
// incremental growth while recording, the zoom (points per page) and the bar marks. It follows
// the event table for its appends and tells its own listeners what changed; the window's chart
// widget draws it and keeps no counts of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "eventlog/event_rows.h"
#include "eventlog/event_table.h"
#include "statistics/hourly_series.h"

namespace sky {

// X of an event's hour: its UTC date and hour at minute 30, as a date-time value.
// Throws EventTimeError (name, integer, date encode or time encode).
double HourMiddle(std::string_view eventName);

enum class ZoomArrow { kLeft, kRight };

// What changed in the chart.
enum class ChartChange {
  kAll,        // every point may have changed: draw anew, the newest page in view
  kLastPoint,  // one event was counted into the last point or added as a new last point
  kDisplay,    // the marks or the points per page changed; the points did not
};

// Main thread only; every method has an empty default.
class HourlyChartListener {
 public:
  virtual ~HourlyChartListener() = default;
  virtual void ChartChanged(ChartChange /*change*/) {}
  // An event name could not be read into the chart; the points before it stay. Told before
  // the change that follows it.
  virtual void ChartNameUnreadable(const std::string& /*message*/) {}
};

// Main thread only.
class HourlyChart final : private EventTableListener {
 public:
  static constexpr int kInitialPointsPerPage = 10;
  static constexpr int kZoomMax = 100;

  // A chart of the rows given to Fillchart, following no table.
  HourlyChart() = default;
  // A chart of table: it grows by each appended event while automatic update is on, and
  // Rebuild draws it from the whole table. Listens to the table until destroyed.
  explicit HourlyChart(EventTable& table);
  ~HourlyChart() override;
  HourlyChart(const HourlyChart&) = delete;
  HourlyChart& operator=(const HourlyChart&) = delete;

  // Not owned; told every change from then on, in the order added.
  void AddListener(HourlyChartListener* listener);
  void RemoveListener(HourlyChartListener* listener);

  // Fillchart from the followed table, at the moments the commands name (a stop, a load, a
  // delete, a report, a new table). A row that cannot be read is told to the listeners.
  void Rebuild();

  // Rebuilds Series1 from the table's data rows (all EventCount of them; none for an empty
  // table). One point per run of consecutive rows in one hour, the last run as three identical
  // points. Throws EventTimeError at a row that cannot be read; the points of the runs before
  // that row stay.
  void Fillchart(const EventRows& rows);

  // The incremental update for one new event: raises the last point when it is the event's hour,
  // else adds (X, 1). Throws EventTimeError and leaves the series unchanged for a bad name.
  void AddEvent(std::string_view eventName);

  // "Обновлять диаграмму автоматически": toggles; switching it on rebuilds from the table.
  void ToggleAutoUpdate();
  // Sets the check without rebuilding, as loading the settings does.
  void SetAutoUpdate(bool on) { autoUpdate_ = on; }
  bool AutoUpdate() const { return autoUpdate_; }

  // "Отображать маркеры": toggles the bar marks.
  void ToggleMarks();
  void SetMarksVisible(bool visible);
  bool MarksVisible() const { return marksVisible_; }

  // An arrow press on the chart's zoom control (range 0..kZoomMax, no wrap-around). A press
  // that cannot move the control reports nothing; otherwise points per page follow it.
  void PressZoomArrow(ZoomArrow arrow);
  int ZoomPosition() const { return zoomPosition_; }
  int PointsPerPage() const { return pointsPerPage_; }

  const HourlySeries& Series1() const { return series_; }

 private:
  void TableChanged(const TableChange& change) override;
  void Tell(ChartChange change);
  void TellUnreadable(const std::string& message);

  EventTable* table_ = nullptr;
  std::vector<HourlyChartListener*> listeners_;
  HourlySeries series_;
  int pointsPerPage_ = kInitialPointsPerPage;
  int zoomPosition_ = 0;
  bool autoUpdate_ = false;
  bool marksVisible_ = false;
};

}  // namespace sky
