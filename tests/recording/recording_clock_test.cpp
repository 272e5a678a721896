// The clock events are named by: the recording's own time when a start time is given, else the
// wall clock it was handed.
#include "recording/recording_clock.h"

#include <gtest/gtest.h>

#include "support/fixed_time.h"

namespace sky {
namespace {

int64_t Seconds(const UtcTime& t) { return UnixSecondsFromUtc(t); }

TEST(RecordingClockTest, BufferKCountsAsHandledAtTheStartPlusKPlusOneSeconds) {
  // Buffer 58 gives 59 s after 21:59:00 and stays within the minute; buffer 59 gives 60 s and
  // carries into 22:00:00. The last two rows carry into a new year and into a leap day.
  const struct {
    UtcTime start;
    uint64_t buffer;
    UtcTime expected;
  } cases[] = {
      {test::At(2026, 12, 14, 21, 59, 0), 0, test::At(2026, 12, 14, 21, 59, 1)},
      {test::At(2026, 12, 14, 21, 59, 0), 58, test::At(2026, 12, 14, 21, 59, 59)},
      {test::At(2026, 12, 14, 21, 59, 0), 59, test::At(2026, 12, 14, 22, 0, 0)},
      {test::At(2026, 12, 31, 23, 59, 30), 29, test::At(2027, 1, 1, 0, 0, 0)},
      {test::At(2024, 2, 28, 23, 59, 59), 0, test::At(2024, 2, 29, 0, 0, 0)},
  };
  test::FixedClock wall;
  for (const auto& c : cases) {
    RecordingClock clock(Seconds(c.start), &wall);
    clock.SetBufferIndex(c.buffer);
    EXPECT_EQ(Seconds(clock.NowUtc()), Seconds(c.expected)) << c.buffer;
  }
}

TEST(RecordingClockTest, WithoutAStartTimeItIsTheWallClockWhateverTheBuffer) {
  test::FixedClock wall;
  RecordingClock clock(std::nullopt, &wall);
  // If the index counted here, the result would be 501 s past the wall time.
  clock.SetBufferIndex(500);
  EXPECT_EQ(Seconds(clock.NowUtc()), Seconds(wall.now));
  // Changed after the clock was built, so the clock has to read the wall time at each call, not
  // once at construction.
  wall.now = test::At(2030, 6, 1, 12, 0, 0);
  EXPECT_EQ(Seconds(clock.NowUtc()), Seconds(wall.now));
}

}  // namespace
}  // namespace sky
