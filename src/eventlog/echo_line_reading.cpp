/*
 * Turns one line of an echoes file back into an EchoLine, or into nothing when a field does not
 * fit. ParseEchoLine splits the line at its commas into views, checks the fields with the helpers
 * here, and fills the result only after the last check, so a caller never gets a half-filled line.
 */
#include "eventlog/echo_line_reading.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "eventlog/event_name.h"

namespace sky {
namespace {

constexpr std::array<std::string_view, 6> kClasses = {"underdense", "overdense", "aircraft",
                                                      "lightning",  "burst",     "other"};

std::optional<double> Finite(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so the end is compared too:
  // "1.5x" fails. It also reads "inf" and "nan", which the isfinite check below turns away.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Exactly `digits` decimal digits.
std::optional<int> Digits(std::string_view text, size_t at, size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// 2026-03-05T07:09:12.345Z
std::optional<UtcTime> StartOf(std::string_view text) {
  constexpr std::string_view kShape = "0000-00-00T00:00:00.000Z";
  if (text.size() != kShape.size()) return std::nullopt;
  // Only the separators are compared here; a 0 in the shape marks a place whose digit is checked
  // by Digits below.
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
  }
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2),
             hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2),
             millisecond = Digits(text, 20, 3);
  if (!year || !month || !day || !hour || !minute || !second || !millisecond) return std::nullopt;
  // Second 60 is let through because UTC writes a leap second as 23:59:60.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      *second > 60) {
    return std::nullopt;
  }
  UtcTime t;
  t.year = *year;
  t.month = *month;
  t.day = *day;
  t.hour = *hour;
  t.minute = *minute;
  t.second = *second;
  t.millisecond = *millisecond;
  return t;
}

}  // namespace

std::optional<EchoLine> ParseEchoLine(std::string_view line) {
  std::array<std::string_view, 7> fields;
  size_t count = 0;
  for (size_t from = 0;; ++count) {
    const size_t comma = line.find(',', from);
    // Tested before the store, so an eighth field is refused instead of being written past the end
    // of the array.
    if (count == fields.size()) return std::nullopt;  // more fields than the file has
    fields[count] = line.substr(from, comma == std::string_view::npos ? comma : comma - from);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  // count is the index of the last field, so seven fields end with 6. The file's header passes
  // this too, but falls at the start field at the latest: start_utc has 9 characters where 24 are
  // needed.
  if (count + 1 != fields.size()) return std::nullopt;
  const auto [name, startText, secondsText, snrText, dopplerText, kind, keptText] = fields;
  if (!name.empty() && !IsEventName(name)) return std::nullopt;
  const auto start = StartOf(startText);
  const auto seconds = Finite(secondsText);
  const auto snr = Finite(snrText);
  const auto doppler = Finite(dopplerText);
  if (!start || !seconds || !snr || !doppler) return std::nullopt;
  bool known = false;
  for (const std::string_view c : kClasses) known = known || c == kind;
  if (!known || (keptText != "0" && keptText != "1")) return std::nullopt;
  EchoLine out;
  out.name = std::string(name);
  out.start = *start;
  out.seconds = *seconds;
  out.peakSnrDb = *snr;
  out.dopplerHz = *doppler;
  out.kind = std::string(kind);
  out.kept = keptText == "1";
  return out;
}

}  // namespace sky
