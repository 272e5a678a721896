/*
 * Sorts a snapshot's events into whole hours since the Unix epoch: each name that parses yields a
 * start second, and an ordered map counts the quotients by 3600.
 */
#include "web/event_hours.h"

#include "common/clock.h"
#include "statistics/event_time_error.h"
#include "statistics/hourly_counts.h"

namespace sky {

std::optional<int64_t> EventStartUnix(std::string_view name) {
  try {
    const StartMinute start = ParseEventStart(name);
    UtcTime t;
    t.year = start.year;
    t.month = start.month;
    t.day = start.day;
    t.hour = start.hour;
    t.minute = start.minute;
    return UnixSecondsFromUtc(t);
  } catch (const EventTimeError&) {
    return std::nullopt;
  }
}

EventHours::EventHours(const TableSnapshot& snapshot) {
  for (size_t i = 0; i < snapshot.size(); ++i) {
    // A start at 7260 s goes to hour 2; operator[] creates a missing hour at zero.
    if (const auto start = EventStartUnix(snapshot[i].name)) ++counts_[*start / 3600];
  }
}

uint64_t EventHours::InHour(int64_t hour) const {
  const auto found = counts_.find(hour);
  return found == counts_.end() ? 0 : found->second;
}

uint64_t EventHours::InHours(int64_t first, int64_t last) const {
  uint64_t total = 0;
  // The walk visits counted hours alone, and a first beyond last gives 0.
  for (auto it = counts_.lower_bound(first); it != counts_.end() && it->first <= last; ++it) {
    total += it->second;
  }
  return total;
}

}  // namespace sky
