// Reading an event's UTC start back out of its name D_M_Y_H-Mi_N. The fields are found by
// scanning backwards from the last "-", so the ordinal after the minute never matters.
//
// Errors (EventTimeError): a field that is no decimal integer gives
// "'TEXT' is not a valid integer value"; a name that lacks the "-" or one of the "_" that a scan
// looks for gives "'NAME' is not a valid integer value" (every scan stops at the start of the
// text).
#pragma once

#include <string>
#include <string_view>

namespace sky {

// The four numeric fields; each returns -1 for an empty name.
int GetHour(std::string_view name);
int getyear(std::string_view name);
int getmounth(std::string_view name);
int getday(std::string_view name);

// The name up to, not including, its second-to-last "_": "5_3_2004" of "5_3_2004_7-9_0".
std::string EventDateText(std::string_view name);
// The name up to, not including, its last "-": "5_3_2004_7" of "5_3_2004_7-9_0".
std::string EventDateHourText(std::string_view name);
// The integer after the last "_" of an EventDateHourText result, two digits at least: "07" of
// "5_3_2004_7".
std::string TwoDigitHour(std::string_view dateAndHour);

// The minute: the integer between the last "-" and the "_" after it. Not one of the window's
// routines; the exports need it for the full start time.
int EventMinute(std::string_view name);

// StrToInt-like conversion: optional sign and decimal digits, within 32 bits.
int ParseEventInteger(std::string_view text);

}  // namespace sky
