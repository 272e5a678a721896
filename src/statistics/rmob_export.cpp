/*
 * Formats one month of hourly counts as two text files, giving their names and contents but
 * writing nothing itself. The list walks only the observed span, while the table walks every day
 * of the month and marks the hours outside that span.
 */
#include "statistics/rmob_export.h"

#include <array>

#include "common/padded_text.h"
#include "common/plain_text.h"

namespace sky {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};

std::string TwoDigits(int value) { return ZeroPadded(value, 2); }

void Cell(std::string& out, std::string_view text) {
  AppendRightAligned(out, text, 3);
  out += '|';
}

}  // namespace

std::string RmobDatFileName(const MonthCounts& month) {
  return "RMOB-" + ZeroPadded(month.year, 4) + TwoDigits(month.month) + ".dat";
}

std::string RmobDatText(const MonthCounts& month) {
  std::string out;
  const std::string yearMonth = ZeroPadded(month.year, 4) + TwoDigits(month.month);
  // Index 53 of March 2004 gives day 53 / 24 + 1 = 3 and hour 53 % 24 = 5, so its line starts
  // "2004030305 , 05 , ". A month without events has firstHour above lastHour and yields an empty
  // text.
  for (int index = month.firstHour; index <= month.lastHour; ++index) {
    const std::string hh = TwoDigits(index % 24);
    out += yearMonth + TwoDigits(index / 24 + 1) + hh + " , " + hh + " , " +
           std::to_string(month.counts[index]);
    out += kLineEnd;
  }
  return out;
}

std::string RmobTxtFileName(std::string_view observer, const MonthCounts& month) {
  return std::string(observer) + "_" + TwoDigits(month.month) + ZeroPadded(month.year, 4) +
         "rmob.TXT";
}

std::string RmobTxtText(const MonthCounts& month, std::string_view observer,
                        const StationInfo& station) {
  std::string out;
  // The month must be 1..12, as the index is not checked.
  Cell(out, kMonthNames[month.month - 1]);
  for (int h = 0; h < 24; ++h) Cell(out, TwoDigits(h) + "h");
  out += kLineEnd;
  for (int day = 1; day <= month.Days(); ++day) {
    Cell(out, TwoDigits(day));
    for (int h = 0; h < 24; ++h) {
      const int index = (day - 1) * 24 + h;
      // An observed hour without events prints 0, which keeps it apart from an hour that was not
      // observed.
      Cell(out, month.Observed(index) ? std::to_string(month.counts[index]) : "???");
    }
    out += kLineEnd;
  }
  out += "[Observer]";
  out += observer;
  out += kLineEnd;
  for (const std::string_view key : kRmobFooterKeys) {
    // The name comes from the argument, so an Observer value in the station data is not printed. A
    // key without a value still gets its line, as Value returns an empty string for it.
    if (key == "Observer") continue;
    out += "[" + std::string(key) + "]" + station.Value(key);
    out += kLineEnd;
  }
  return out;
}

}  // namespace sky
