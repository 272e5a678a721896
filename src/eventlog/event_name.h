// The event-name form (day_month_year_hour-minute_ordinal) and the audio path built from it.
// Names come from table files too, so only a name of that form is ever joined into a path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace sky {

// True for D_M_Y_H-Mi_N: six fields of ASCII decimal digits (day, month, hour and minute one or
// two digits, year one to four, ordinal one to ten), four '_' and one '-' in those places,
// nothing else.
bool IsEventName(std::string_view name);

// The UTC minute an event started in: the fields of its name before the ordinal, which the
// ordinal rule compares and the statistics count by.
struct StartMinute {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  bool operator==(const StartMinute&) const = default;
};

// The six numbers of an event name, as written in it.
struct EventNameFields {
  int day = 0;
  int month = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
  int64_t ordinal = 0;
  bool operator==(const EventNameFields&) const = default;
  StartMinute Start() const { return {year, month, day, hour, minute}; }
};

// The fields of a name of the event-name form; nothing for any other text.
std::optional<EventNameFields> ParseEventName(std::string_view name);

// The audio file of an event: folder, the platform separator, name, ".wav". Empty when name does
// not have the event-name form.
std::optional<std::filesystem::path> AudioFilePath(const std::filesystem::path& folder,
                                                   std::string_view name);

}  // namespace sky
