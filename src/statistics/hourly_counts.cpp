/*
 * Sorts events into one table of hourly counts per month, returned in calendar order. Each name is
 * parsed and checked before it is counted, so an unreadable one ends the whole count with an
 * exception.
 */
#include "statistics/hourly_counts.h"

#include <algorithm>
#include <map>

#include "statistics/date_time_value.h"
#include "statistics/event_time_fields.h"

namespace sky {

int MonthCounts::Days() const { return DaysInMonth(year, month); }

StartMinute ParseEventStart(std::string_view eventName) {
  StartMinute start{getyear(eventName), getmounth(eventName), getday(eventName), GetHour(eventName),
                    EventMinute(eventName)};
  // Called only for their exceptions: a 30 February or an hour 24 stops here, before it can become
  // an index.
  EncodeDate(start.year, start.month, start.day);
  EncodeTime(start.hour, start.minute);
  return start;
}

std::vector<MonthCounts> CountEventsByMonth(const EventRows& rows) {
  std::map<int, MonthCounts> months;
  MonthCounts* last = nullptr;  // rows come mostly in time order: skip the lookup then
  for (const EventRowView row : rows) {
    const StartMinute start = ParseEventStart(row[kNameColumn]);
    if (last == nullptr || last->year != start.year || last->month != start.month) {
      // The key rises by one a month, across years too: December 2025 is 24311, January 2026 is
      // 24312. Map nodes do not move, so last stays valid after later insertions.
      auto [it, inserted] = months.try_emplace(start.year * 12 + start.month - 1);
      last = &it->second;
      last->year = start.year;
      last->month = start.month;
    }
    const int index = (start.day - 1) * 24 + start.hour;
    ++last->counts[index];
    last->firstHour = std::min(last->firstHour, index);
    last->lastHour = std::max(last->lastHour, index);
  }
  std::vector<MonthCounts> result;
  result.reserve(months.size());
  for (auto& [key, counts] : months) result.push_back(counts);
  return result;
}

}  // namespace sky
