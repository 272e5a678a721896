/*
 * Formats a length as text, cutting surplus decimals instead of rounding them.
 */
#include "viewer/duration_text.h"

#include <cstdio>

namespace sky {

std::string DurationText(uint32_t dataBytes, uint32_t rate) {
  const long double seconds = static_cast<long double>(dataBytes) / static_cast<long double>(rate);
  const unsigned long long h = static_cast<unsigned long long>(seconds * 100);  // hundredths
  char text[48];
  // 999 hundredths give "9.99 c.", while 1299 give "12.9 c.".
  if (h < 1000) {
    std::snprintf(text, sizeof text, "%llu.%02llu c.", h / 100, h % 100);
  } else {
    std::snprintf(text, sizeof text, "%llu.%llu c.", h / 100, (h % 100) / 10);
  }
  return text;
}

}  // namespace sky
