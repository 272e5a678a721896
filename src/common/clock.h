// The UTC clock and millisecond tick the program reads; tests inject a fixed clock.
#pragma once

#include <cstdint>
#include <string>

namespace sky {

struct UtcTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual UtcTime NowUtc() const = 0;
  // Milliseconds from an arbitrary start; only differences are meaningful.
  virtual uint64_t TickMs() const = 0;
};

// The wall clock (system_clock) and a monotonic tick (steady_clock).
class SystemClock final : public Clock {
 public:
  UtcTime NowUtc() const override;
  uint64_t TickMs() const override;
};

// Seconds since 1970-01-01 00:00:00 UTC as broken-down UTC fields, and back.
UtcTime UtcFromUnixSeconds(int64_t seconds, int millisecond = 0);
int64_t UnixSecondsFromUtc(const UtcTime& t);
// The seconds as "YYYY-MM-DDTHH:MM:SSZ", as the headless front end and the web API give times.
std::string FormatUtcText(int64_t unixSeconds);

}  // namespace sky
