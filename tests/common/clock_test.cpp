/*
 * Checks the conversion between Unix seconds and broken-down UTC fields against fixed literals,
 * then converts the same fields back, so that an error in either direction shows.
 */
#include "common/clock.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(Clock, BrokenDownFieldsRoundTrip) {
  struct Case {
    int64_t seconds;
    // Weekdays count from Sunday as 0, so 1 January 1970, a Thursday, is 4.
    int year, month, day, hour, minute, second, weekday;
  };
  const Case cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4},
      {951782400, 2000, 2, 29, 0, 0, 0, 2},  // leap day
      {1078470720, 2004, 3, 5, 7, 12, 0, 5},
      {1798761599, 2026, 12, 31, 23, 59, 59, 4},
  };
  for (const auto& c : cases) {
    const UtcTime t = UtcFromUnixSeconds(c.seconds);
    EXPECT_EQ(t.year, c.year) << c.seconds;
    EXPECT_EQ(t.month, c.month) << c.seconds;
    EXPECT_EQ(t.day, c.day) << c.seconds;
    EXPECT_EQ(t.hour, c.hour) << c.seconds;
    EXPECT_EQ(t.minute, c.minute) << c.seconds;
    EXPECT_EQ(t.second, c.second) << c.seconds;
    EXPECT_EQ(t.dayOfWeek, c.weekday) << c.seconds;
    EXPECT_EQ(UnixSecondsFromUtc(t), c.seconds);
  }
}

}  // namespace
}  // namespace sky
