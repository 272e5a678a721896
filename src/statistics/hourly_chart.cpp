/*
 * Keeps a series of event counts per hour in step with an event table. Rebuild recounts the whole
 * table through Fillchart, while TableChanged passes appended rows one by one to AddEvent; both
 * turn a name into an X with HourMiddle. Listeners hear of an unreadable name first and of the
 * change after it.
 */
#include "statistics/hourly_chart.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "statistics/date_time_value.h"
#include "statistics/event_time_error.h"
#include "statistics/event_time_fields.h"

namespace sky {

// Events of one hour pass through the same arithmetic and get the identical double, which is why
// the callers can compare X with ==. Any minute of hour 7 gives the fraction 450 / 1440 = 0.3125.
double HourMiddle(std::string_view eventName) {
  const int day = getday(eventName);
  const int month = getmounth(eventName);
  const int year = getyear(eventName);
  const int hourOfDay = GetHour(eventName);
  const double date = EncodeDate(year, month, day);
  return date + EncodeTime(hourOfDay, 30);
}

void HourlyChart::Fillchart(const EventRows& rows) {
  series_.Clear();
  if (rows.empty()) return;
  std::vector<ChartPoint> added;
  // A run's count is kept wider than 16 bits: a busy hour of 65536 events must not wrap to 0.
  uint64_t count = 0;
  double previousX = 0;
  try {
    for (size_t r = 0; r < rows.size(); ++r) {
      const double x = HourMiddle(rows[r][kNameColumn]);
      if (r == 0) {
        count = 1;
      } else if (x == previousX) {
        ++count;
      } else {
        added.push_back({previousX, static_cast<double>(count)});
        count = 1;
      }
      previousX = x;
    }
  } catch (const EventTimeError&) {
    // Only finished runs are in added here; the run still being counted is not.
    series_.AssignPoints(std::move(added));
    throw;
  }
  // The last run goes in three times; its bars lie over each other and read as one.
  for (int i = 0; i < 3; ++i) added.push_back({previousX, static_cast<double>(count)});
  series_.AssignPoints(std::move(added));
}

void HourlyChart::AddEvent(std::string_view eventName) {
  const double x = HourMiddle(eventName);
  const size_t n = series_.Count();
  // Only the last point is compared. After Fillchart it is one of three copies, so counts 5, 5, 5
  // become 5, 5, 6.
  if (n > 0 && series_.X(n - 1) == x) {
    series_.SetY(n - 1, series_.Y(n - 1) + 1);
  } else {
    series_.AddPoint(x, 1);
  }
}

// The table keeps a pointer to this chart until the destructor removes it, so the table must
// outlive the chart.
HourlyChart::HourlyChart(EventTable& table) : table_(&table) { table_->AddListener(this); }

HourlyChart::~HourlyChart() {
  if (table_) table_->RemoveListener(this);
}

void HourlyChart::AddListener(HourlyChartListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void HourlyChart::RemoveListener(HourlyChartListener* listener) {
  std::erase(listeners_, listener);
}

void HourlyChart::Tell(ChartChange change) {
  // Listeners must not add or remove listeners from inside the call, as that would invalidate this
  // loop's iterators.
  for (HourlyChartListener* listener : listeners_) listener->ChartChanged(change);
}

void HourlyChart::TellUnreadable(const std::string& message) {
  for (HourlyChartListener* listener : listeners_) listener->ChartNameUnreadable(message);
}

void HourlyChart::Rebuild() {
  try {
    if (table_) {
      Fillchart(table_->Rows());
    } else {
      series_.Clear();
    }
  } catch (const EventTimeError& error) {
    TellUnreadable(error.what());
  }
  Tell(ChartChange::kAll);
}

void HourlyChart::TableChanged(const TableChange& change) {
  // Only appends grow the chart; every other change waits for the rebuild its command asks for.
  if (!autoUpdate_ || change.kind != TableChangeKind::kRowsInserted) return;
  for (int row = change.first; row < change.first + change.count; ++row) {
    // Caught per row, so one unreadable name does not keep the rows after it out of the chart.
    try {
      AddEvent(table_->Cell(row, kNameColumn));
    } catch (const EventTimeError& error) {
      TellUnreadable(error.what());
    }
    Tell(ChartChange::kLastPoint);
  }
}

void HourlyChart::ToggleAutoUpdate() {
  autoUpdate_ = !autoUpdate_;
  if (autoUpdate_) return Rebuild();
  // Switched off, the points stay; they are drawn anew all the same, newest page in view.
  Tell(ChartChange::kAll);
}

void HourlyChart::ToggleMarks() { SetMarksVisible(!marksVisible_); }

void HourlyChart::SetMarksVisible(bool visible) {
  marksVisible_ = visible;
  Tell(ChartChange::kDisplay);
}

void HourlyChart::PressZoomArrow(ZoomArrow arrow) {
  if (arrow == ZoomArrow::kRight) {
    // Both values step together or not at all, which keeps pointsPerPage_ at 10 + zoomPosition_,
    // from 10 to 110.
    if (zoomPosition_ == kZoomMax) return;
    ++zoomPosition_;
    ++pointsPerPage_;
  } else {
    if (zoomPosition_ == 0) return;
    --zoomPosition_;
    --pointsPerPage_;
  }
  Tell(ChartChange::kDisplay);
}

}  // namespace sky
