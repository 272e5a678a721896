/*
 * Formats numbers through a 32-byte stack buffer and pads texts straight into the caller's string.
 */
#include "common/padded_text.h"

#include <cstdio>

namespace sky {

std::string BlankPadded(int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(value));
  return text;
}

std::string ZeroPadded(int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return text;
}

void AppendRightAligned(std::string& out, std::string_view text, size_t width) {
  // The test keeps the unsigned difference from wrapping; a longer text goes in uncut.
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace sky
