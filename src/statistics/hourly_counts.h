// Events per UTC hour, month by month, from the table's event names: the counts that radio meteor
// observers publish. Within a month the hours from its first to its last event are observed (an
// hour without events there counts 0); hours outside that span are not observed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "eventlog/event_name.h"
#include "eventlog/event_rows.h"

namespace sky {

struct MonthCounts {
  static constexpr int kHours = 31 * 24;

  int year = 0;
  int month = 0;                          // 1..12
  std::array<uint64_t, kHours> counts{};  // index (day - 1) * 24 + hour
  int firstHour = kHours;                 // index of the first event's hour
  int lastHour = -1;                      // index of the last event's hour

  int Days() const;
  bool Observed(int index) const { return index >= firstHour && index <= lastHour; }
};

// The UTC start of an event from its name, checked as a calendar date and time of day.
// Throws EventTimeError.
StartMinute ParseEventStart(std::string_view eventName);

// One entry per month that has events, in ascending order, whatever the order of the rows.
// Throws EventTimeError at the first row whose name cannot be read.
std::vector<MonthCounts> CountEventsByMonth(const EventRows& rows);

}  // namespace sky
