/*
 * Converts between Unix seconds and broken-down UTC fields with the chrono calendar types, and
 * reads the system's clocks. NowUtc and FormatUtcText both go through UtcFromUnixSeconds, so they
 * split a time in the same way.
 */
#include "common/clock.h"

#include <chrono>
#include <cstdio>

namespace sky {

UtcTime UtcFromUnixSeconds(int64_t seconds, int millisecond) {
  using namespace std::chrono;
  const sys_seconds tp{std::chrono::seconds{seconds}};
  // floor rounds towards the past where a plain cast would round towards zero: -1 second falls on
  // 1969-12-31, and the remainder stays positive at 23:59:59.
  const auto days = floor<std::chrono::days>(tp);
  const year_month_day ymd{days};
  const hh_mm_ss hms{tp - days};
  UtcTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(hms.hours().count());
  t.minute = static_cast<int>(hms.minutes().count());
  t.second = static_cast<int>(hms.seconds().count());
  t.millisecond = millisecond;
  t.dayOfWeek = static_cast<int>(weekday{days}.c_encoding());
  return t;
}

// Ignores millisecond and dayOfWeek and expects a valid date, which it does not check. 1970-01-02
// 00:01:00 gives 1 * 86400 + 60 = 86460.
int64_t UnixSecondsFromUtc(const UtcTime& t) {
  using namespace std::chrono;
  const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                           day{static_cast<unsigned>(t.day)}};
  const auto days = sys_days{ymd}.time_since_epoch().count();
  return static_cast<int64_t>(days) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

UtcTime SystemClock::NowUtc() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  return UtcFromUnixSeconds(ms / 1000, static_cast<int>(ms % 1000));
}

uint64_t SystemClock::TickMs() const {
  using namespace std::chrono;
  // steady_clock does not follow changes of the system time, so differences between ticks stay
  // usable.
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string FormatUtcText(int64_t unixSeconds) {
  const UtcTime t = UtcFromUnixSeconds(unixSeconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace sky
