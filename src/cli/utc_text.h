// UTC times as the headless front end reads and prints them: YYYY-MM-DDTHH:MM:SSZ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"  // FormatUtcText, the other way

namespace sky {

// Seconds since 1970 for a text of exactly the form YYYY-MM-DDTHH:MM:SSZ with a valid date and
// time; nothing for anything else.
std::optional<int64_t> ParseUtcText(std::string_view text);

}  // namespace sky
