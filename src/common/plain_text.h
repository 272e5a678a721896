// Text helpers of the file readers and writers: the line end, trimming, and names that compare
// without regard to the case of ASCII letters (bytes of the code page's upper half compare as
// they are, whatever the process locale).
#pragma once

#include <algorithm>
#include <string_view>

namespace sky {

// The line end of every text file the system writes (history, reports, exports, settings).
inline constexpr std::string_view kLineEnd = "\r\n";

// text without the characters of `blanks` at either end.
inline std::string_view Trimmed(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace sky
