#include "statistics/hourly_chart.h"

#include <cstdint>
#include <vector>

#include "statistics/date_time_value.h"
#include "statistics/event_time_error.h"
#include "statistics/event_time_fields.h"

namespace sky {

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
  if (n > 0 && series_.X(n - 1) == x) {
    series_.SetY(n - 1, series_.Y(n - 1) + 1);
  } else {
    series_.AddPoint(x, 1);
  }
}

void HourlyChart::ToggleAutoUpdate(const EventRows& rows) {
  autoUpdate_ = !autoUpdate_;
  if (autoUpdate_) Fillchart(rows);
}

void HourlyChart::PressZoomArrow(ZoomArrow arrow) {
  if (arrow == ZoomArrow::kRight) {
    if (zoomPosition_ == kZoomMax) return;
    ++zoomPosition_;
    ++pointsPerPage_;
  } else {
    if (zoomPosition_ == 0) return;
    --zoomPosition_;
    --pointsPerPage_;
  }
}

}  // namespace sky
