/*
 * Builds the texts of an event in caller-owned or returned storage. Names grow field by field:
 * each helper writes at the given length, ends the text with NUL and returns the new length for
 * the next call. The base name and ordinal are separate steps, so the ordinal can be rewritten
 * later.
 */
#include "recording/event_text.h"

#include <charconv>

#include "common/padded_text.h"

namespace sky {
namespace {

size_t AppendNumber(EventNameBuffer& out, size_t length, int64_t value) {
  // The buffer leaves room for every field, so to_chars cannot run out here.
  const auto result = std::to_chars(out.data() + length, out.data() + out.size() - 1, value);
  const size_t end = static_cast<size_t>(result.ptr - out.data());
  out[end] = '\0';
  return end;
}

size_t AppendChar(EventNameBuffer& out, size_t length, char c) {
  out[length] = c;
  out[length + 1] = '\0';
  return length + 1;
}

}  // namespace

StartMinute StartMinuteOf(const UtcTime& t) { return {t.year, t.month, t.day, t.hour, t.minute}; }

// Day 5, month 3, year 2024 at 10:07 gives "5_3_2024_10-7"; AppendOrdinal with 2 then makes it
// "5_3_2024_10-7_2".
size_t FormatEventBaseName(const StartMinute& m, EventNameBuffer& out) {
  size_t n = AppendNumber(out, 0, m.day);
  n = AppendChar(out, n, '_');
  n = AppendNumber(out, n, m.month);
  n = AppendChar(out, n, '_');
  n = AppendNumber(out, n, m.year);
  n = AppendChar(out, n, '_');
  n = AppendNumber(out, n, m.hour);
  n = AppendChar(out, n, '-');
  return AppendNumber(out, n, m.minute);
}

size_t AppendOrdinal(EventNameBuffer& out, size_t length, int64_t ordinal) {
  return AppendNumber(out, AppendChar(out, length, '_'), ordinal);
}

std::string DurationCellText(int64_t samples, int32_t sampleRate) {
  const double seconds = static_cast<double>(samples) / static_cast<double>(sampleRate);
  // Enough for the largest count at rate 1: 19 digits, a point and two decimals.
  char digits[64];
  // to_chars ignores the process locale, so the separator is always a point.
  const auto result =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2);
  const std::string_view number(digits, static_cast<size_t>(result.ptr - digits));
  std::string text = " ";
  AppendRightAligned(text, number, 4);
  return text;
}

std::optional<std::string_view> EventMark(bool saveFiles, bool fileSaved) {
  // Tested first because the recorder does not update fileSaved when saving is off.
  if (!saveFiles) return std::nullopt;
  return fileSaved ? kFileSavedMark : kFileFailedMark;
}

}  // namespace sky
