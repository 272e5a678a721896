// The two monthly formats of radio meteor observers, built from MonthCounts: the hourly list
// RMOB-YYYYMM.dat and the colorgramme table NAME_MMYYYYrmob.TXT. ASCII, CR LF.
#pragma once

#include <string>
#include <string_view>

#include "statistics/hourly_counts.h"
#include "statistics/station_file.h"

namespace sky {

// "RMOB-200403.dat".
std::string RmobDatFileName(const MonthCounts& month);
// One line "YYYYMMDDHH , HH , count" for every observed hour of the month, in time order.
std::string RmobDatText(const MonthCounts& month);

// "NAME_032004rmob.TXT"; observer must pass IsValidObserverName.
std::string RmobTxtFileName(std::string_view observer, const MonthCounts& month);
// A header row "mar|00h|01h|...|23h|", one row per day of the month (" 05|  2|???|..."), counts
// right-aligned in 3 characters (wider when they need it), "???" for hours not observed; then the
// footer: "[Observer]NAME" and one "[Key]value" line for each other key of kRmobFooterKeys.
std::string RmobTxtText(const MonthCounts& month, std::string_view observer,
                        const StationInfo& station);

}  // namespace sky
