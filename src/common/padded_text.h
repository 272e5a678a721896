// Numbers and texts right-aligned in a field of a fixed least width, as the table cells, the
// history lines, the report and the export files show them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

// value in decimal, with blanks in front up to width characters ("%*d").
std::string BlankPadded(int value, int width);

// value in decimal, with zeros in front up to width digits ("%0*d").
std::string ZeroPadded(int value, int width);

// Appends text to out with blanks in front so that it takes at least width bytes.
void AppendRightAligned(std::string& out, std::string_view text, size_t width);

}  // namespace sky
