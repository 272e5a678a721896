// The hourly chart as a model: the series Series1 built from the table's event names, its
// incremental growth while recording, the zoom (points per page) and the bar marks. The window's
// chart widget draws this model; it keeps no counts of its own.
#pragma once

#include <string_view>

#include "eventlog/event_rows.h"
#include "statistics/hourly_series.h"

namespace sky {

// X of an event's hour: its UTC date and hour at minute 30, as a date-time value.
// Throws EventTimeError (name, integer, date encode or time encode).
double HourMiddle(std::string_view eventName);

enum class ZoomArrow { kLeft, kRight };

// Main thread only.
class HourlyChart {
 public:
  static constexpr int kInitialPointsPerPage = 10;
  static constexpr int kZoomMax = 100;

  // Rebuilds Series1 from the table's data rows (all EventCount of them; none for an empty
  // table). One point per run of consecutive rows in one hour, the last run as three identical
  // points. Throws EventTimeError at a row that cannot be read; the points of the runs before
  // that row stay.
  void Fillchart(const EventRows& rows);

  // The incremental update for one new event: raises the last point when it is the event's hour,
  // else adds (X, 1). Throws EventTimeError and leaves the series unchanged for a bad name.
  void AddEvent(std::string_view eventName);

  // The row-append step's part: the incremental update, only while automatic update is on.
  void EventAppended(std::string_view eventName) {
    if (autoUpdate_) AddEvent(eventName);
  }

  // "Начать новую таблицу" empties the series directly.
  void Clear() { series_.Clear(); }

  // "Обновлять диаграмму автоматически": toggles; switching it on rebuilds from the table.
  void ToggleAutoUpdate(const EventRows& rows);
  // Sets the check without rebuilding, as loading the settings does.
  void SetAutoUpdate(bool on) { autoUpdate_ = on; }
  bool AutoUpdate() const { return autoUpdate_; }

  // "Отображать маркеры": toggles the bar marks.
  void ToggleMarks() { marksVisible_ = !marksVisible_; }
  void SetMarksVisible(bool visible) { marksVisible_ = visible; }
  bool MarksVisible() const { return marksVisible_; }

  // An arrow press on the chart's zoom control (range 0..kZoomMax, no wrap-around). A press
  // that cannot move the control reports nothing; otherwise points per page follow it.
  void PressZoomArrow(ZoomArrow arrow);
  int ZoomPosition() const { return zoomPosition_; }
  int PointsPerPage() const { return pointsPerPage_; }

  const HourlySeries& Series1() const { return series_; }

 private:
  HourlySeries series_;
  int pointsPerPage_ = kInitialPointsPerPage;
  int zoomPosition_ = 0;
  bool autoUpdate_ = false;
  bool marksVisible_ = false;
};

}  // namespace sky
