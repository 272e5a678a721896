// Date-time values as the chart's X axis counts them: days since 30 December 1899, the fraction
// of a day giving the time.
#pragma once

namespace sky {

// Whole days from 30 December 1899 to the given date. Throws EventTimeError
// "Invalid argument to date encode" unless 1 <= year <= 9999 and the day exists.
double EncodeDate(int year, int month, int day);

// The fraction of a day. Throws EventTimeError "Invalid argument to time encode" unless
// 0 <= hour <= 23 and 0 <= minute <= 59.
double EncodeTime(int hour, int minute);

int DaysInMonth(int year, int month);

}  // namespace sky
