#include "statistics/event_time_fields.h"

#include <charconv>
#include <limits>

#include "statistics/event_time_error.h"

namespace sky {
namespace {

[[noreturn]] void ThrowNotAnEventName(std::string_view name) {
  throw EventTimeError("'" + std::string(name) + "' is not a valid integer value");
}

// Position of the last ch in text[0, end), or npos: the scan never goes before the first character.
size_t LastBefore(std::string_view text, char ch, size_t end) {
  while (end > 0) {
    --end;
    if (text[end] == ch) return end;
  }
  return std::string_view::npos;
}

size_t Require(size_t position, std::string_view name) {
  if (position == std::string_view::npos) ThrowNotAnEventName(name);
  return position;
}

// Separator positions of a name, found backwards from its last "-".
struct Marks {
  size_t dash;
  size_t hourStart;   // the "_" before the hour
  size_t yearStart;   // the "_" before the year
  size_t monthStart;  // the "_" before the month
};

// Finds as many "_" before the dash as the caller needs (1 to 3).
Marks FindMarks(std::string_view name, int underscores) {
  Marks m{};
  m.dash = Require(LastBefore(name, '-', name.size()), name);
  m.hourStart = Require(LastBefore(name, '_', m.dash), name);
  if (underscores >= 2) m.yearStart = Require(LastBefore(name, '_', m.hourStart), name);
  if (underscores >= 3) m.monthStart = Require(LastBefore(name, '_', m.yearStart), name);
  return m;
}

std::string_view Between(std::string_view text, size_t after, size_t before) {
  return text.substr(after + 1, before - after - 1);
}

}  // namespace

int ParseEventInteger(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars would take a second sign; only digits may follow ours. The magnitude is read
  // unsigned, so no input (not even the smallest 64-bit value) is ever negated.
  const bool allDigits = !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr unsigned long long kMaxMagnitude = std::numeric_limits<int>::max();
  const unsigned long long limit = negative ? kMaxMagnitude + 1 : kMaxMagnitude;
  if (!allDigits || ec != std::errc() || end != digits.data() + digits.size() ||
      magnitude > limit) {
    throw EventTimeError("'" + std::string(text) + "' is not a valid integer value");
  }
  const long long value = static_cast<long long>(magnitude);
  return static_cast<int>(negative ? -value : value);
}

int GetHour(std::string_view name) {
  if (name.empty()) return -1;
  const Marks m = FindMarks(name, 1);
  return ParseEventInteger(Between(name, m.hourStart, m.dash));
}

int getyear(std::string_view name) {
  if (name.empty()) return -1;
  const Marks m = FindMarks(name, 2);
  return ParseEventInteger(Between(name, m.yearStart, m.hourStart));
}

int getmounth(std::string_view name) {
  if (name.empty()) return -1;
  const Marks m = FindMarks(name, 3);
  return ParseEventInteger(Between(name, m.monthStart, m.yearStart));
}

int getday(std::string_view name) {
  if (name.empty()) return -1;
  const Marks m = FindMarks(name, 3);
  return ParseEventInteger(name.substr(0, m.monthStart));
}

std::string EventDateText(std::string_view name) {
  const size_t last = Require(LastBefore(name, '_', name.size()), name);
  const size_t previous = Require(LastBefore(name, '_', last), name);
  return std::string(name.substr(0, previous));
}

std::string EventDateHourText(std::string_view name) {
  return std::string(name.substr(0, Require(LastBefore(name, '-', name.size()), name)));
}

std::string TwoDigitHour(std::string_view dateAndHour) {
  const size_t last = Require(LastBefore(dateAndHour, '_', dateAndHour.size()), dateAndHour);
  const int value = ParseEventInteger(dateAndHour.substr(last + 1));
  return (value < 10 ? "0" : "") + std::to_string(value);
}

int EventMinute(std::string_view name) {
  const size_t dash = Require(LastBefore(name, '-', name.size()), name);
  const size_t ordinal = name.find('_', dash);
  if (ordinal == std::string_view::npos) ThrowNotAnEventName(name);
  return ParseEventInteger(Between(name, dash, ordinal));
}

}  // namespace sky
