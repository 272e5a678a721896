// UTC times and a clock that stands still, for tests.
#pragma once

#include "common/clock.h"

namespace sky::test {

inline UtcTime At(int year, int month, int day, int hour, int minute, int second = 0) {
  UtcTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

class FixedClock final : public Clock {
 public:
  UtcTime now = At(2004, 3, 5, 7, 9, 30);
  UtcTime NowUtc() const override { return now; }
  uint64_t TickMs() const override { return 0; }
};

}  // namespace sky::test
