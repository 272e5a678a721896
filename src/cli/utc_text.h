// UTC times as the headless front end reads and prints them: YYYY-MM-DDTHH:MM:SSZ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// Seconds since 1970 for a text of exactly the form YYYY-MM-DDTHH:MM:SSZ with a valid date and
// time; nothing for anything else.
std::optional<int64_t> ParseUtcText(std::string_view text);

std::string FormatUtcText(int64_t unixSeconds);

}  // namespace sky
