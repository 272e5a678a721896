/*
 * Parses a fixed-width UTC time in three steps: the length and separators, then the digits, then
 * the ranges of the date and time. Only a text that passes them all is converted to seconds.
 */
#include "cli/utc_text.h"

#include <chrono>

#include "common/clock.h"

namespace sky {
namespace {

// Reads without a bounds check, so the caller must have checked the length first. "59" gives 5,
// then 5 * 10 + 9 = 59.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<int64_t> ParseUtcText(std::string_view text) {
  // 2026-12-14T21:59:00Z
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  UtcTime t;
  if (!Digits(text, 0, 4, t.year) || !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day) ||
      !Digits(text, 11, 2, t.hour) || !Digits(text, 14, 2, t.minute) ||
      !Digits(text, 17, 2, t.second)) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                           day{static_cast<unsigned>(t.day)}};
  // ok() knows month lengths and leap years, so 02-30 is refused; a leap second written as 60 is
  // refused too.
  if (t.year < 1970 || !ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return UnixSecondsFromUtc(t);
}

}  // namespace sky
