/*
 * Checks a text against one table of six fields and, when it fits, turns it into numbers or a .wav
 * path. The parser and the path builder both run that check first and return nothing on failure,
 * so the code after it relies on the form. Digit counts and separators are checked, calendar
 * ranges are not: 99_99_2024_99-99_1 passes.
 */
#include "eventlog/event_name.h"

#include <array>
#include <charconv>
#include <string>

namespace sky {
namespace {

struct Field {
  size_t maxDigits;
  char terminator;  // '\0' for the last field
};

constexpr std::array<Field, 6> kFields{{{2, '_'},      // day
                                        {2, '_'},      // month
                                        {4, '_'},      // year
                                        {2, '-'},      // hour
                                        {2, '_'},      // minute
                                        {10, '\0'}}};  // ordinal within the minute

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsEventName(std::string_view name) {
  size_t pos = 0;
  for (const Field& field : kFields) {
    const size_t start = pos;
    while (pos < name.size() && IsDigit(name[pos])) ++pos;
    const size_t digits = pos - start;
    // The loop takes the whole run of digits, so 123 in a two-digit field is refused here.
    if (digits == 0 || digits > field.maxDigits) return false;
    if (field.terminator == '\0') return pos == name.size();
    if (pos == name.size() || name[pos] != field.terminator) return false;
    ++pos;
  }
  return false;
}

std::optional<EventNameFields> ParseEventName(std::string_view name) {
  if (!IsEventName(name)) return std::nullopt;
  // 64 bits, because a ten-digit ordinal such as 9999999999 overflows 32.
  int64_t values[kFields.size()] = {};
  const char* next = name.data();
  const char* const end = name.data() + name.size();
  for (int64_t& value : values) {
    // The form is checked above: each field is digits followed by its terminator.
    const auto [stop, error] = std::from_chars(next, end, value);
    if (error != std::errc()) return std::nullopt;
    // Stepping over the '-' before the minute keeps from_chars from reading it as a minus sign.
    next = stop + (stop == end ? 0 : 1);
  }
  return EventNameFields{static_cast<int>(values[0]), static_cast<int>(values[1]),
                         static_cast<int>(values[2]), static_cast<int>(values[3]),
                         static_cast<int>(values[4]), values[5]};
}

std::optional<std::filesystem::path> AudioFilePath(const std::filesystem::path& folder,
                                                   std::string_view name) {
  if (!IsEventName(name)) return std::nullopt;
  return folder / (std::string(name) + ".wav");
}

}  // namespace sky
