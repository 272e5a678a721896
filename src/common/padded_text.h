// Numbers and texts right-aligned in a field of a fixed least width, as the table cells, the
// history lines, the report and the export files show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

// value in decimal, with blanks in front up to width characters ("%*lld").
std::string BlankPadded(int64_t value, int width);

// value in decimal, with zeros in front up to width digits ("%0*lld").
std::string ZeroPadded(int64_t value, int width);

// Appends text to out with blanks in front so that it takes at least width bytes.
void AppendRightAligned(std::string& out, std::string_view text, size_t width);

}  // namespace sky
