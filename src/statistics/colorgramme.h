// The colorgramme of a month: one row a day, one column a UTC hour, each cell coloured by its
// count on a perceptual scale (viridis, dark violet for none to yellow for the month's most),
// hours not observed in grey; titled with the observer and the month, with hour and day labels
// and a legend. Drawn from the same MonthCounts as the RMOB files, so the two always agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/pixel_surface.h"
#include "statistics/hourly_counts.h"

namespace sky {

inline constexpr Color kNotObservedColor = Rgb(190, 190, 190);
inline constexpr Color kColorgrammeBackground = Rgb(255, 255, 255);
inline constexpr Color kColorgrammeText = Rgb(0, 0, 0);

// The scale's colour of count in a month whose highest count is most (0 and 0 give the bottom).
Color ColorgrammeColor(uint64_t count, uint64_t most);

// Where the cell of day (1..) and hour (0..23) lies; its colour fills it but for a one-pixel
// white border on each side.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};
PixelRect ColorgrammeCell(int day, int hour);

// "NAME_MMYYYY.png"; observer must pass IsValidObserverName.
std::string ColorgrammeFileName(std::string_view observer, const MonthCounts& month);

// "Ivanov_A - December 2026 - events per UTC hour" over the grid, the legend at its right.
PixelSurface DrawColorgramme(const MonthCounts& month, std::string_view observer);

}  // namespace sky
