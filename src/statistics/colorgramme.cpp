/*
 * Draws one month's hourly counts as a heat map on a new surface. DrawColorgramme sizes the
 * surface from the layout constants and the number of days, then finds the highest count among the
 * observed hours, since the cell colours are relative to it. Labels and cells take their places
 * from ColorgrammeCell, and the cells and the legend bar take their colours from ColorgrammeColor,
 * so the legend shows the very scale used in the grid. Nothing is kept between calls.
 */
#include "statistics/colorgramme.h"

#include <algorithm>
#include <array>

#include "common/bitmap_font.h"
#include "common/padded_text.h"

namespace sky {
namespace {

// Viridis sampled at 17 even steps (from a published polynomial fit of the scale, which meets
// its known anchors #440154, #3b528b, #21918c, #5ec962, #fde725 within a few units).
constexpr std::array<Color, 17> kViridis = {
    Rgb(71, 1, 85),    Rgb(72, 24, 106),  Rgb(71, 45, 123),  Rgb(67, 64, 134),  Rgb(61, 82, 140),
    Rgb(52, 99, 142),  Rgb(43, 114, 142), Rgb(35, 129, 141), Rgb(31, 144, 139), Rgb(33, 159, 135),
    Rgb(42, 174, 128), Rgb(61, 188, 116), Rgb(90, 200, 97),  Rgb(128, 211, 73), Rgb(172, 220, 48),
    Rgb(216, 226, 29), Rgb(252, 231, 33)};

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Text at scale 2: 12 pixels a character, 14 high.
constexpr int kScale = 2;
constexpr int kLineHeight = kGlyphHeight * kScale;
constexpr int kMargin = 16;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 20;
// Leaves three characters of room for the day labels: 16 + 3 * 12 = 52. The later positions build
// on one another, so widening this moves the grid and the legend together.
constexpr int kGridLeft = kMargin + 3 * kGlyphAdvance * kScale;
constexpr int kHourLabelTop = kMargin + kLineHeight + 14;
constexpr int kGridTop = kHourLabelTop + kLineHeight + 6;
constexpr int kGridWidth = 24 * kCellWidth;
constexpr int kLegendLeft = kGridLeft + kGridWidth + 24;
constexpr int kLegendBarWidth = 20;
constexpr int kLegendTextLeft = kLegendLeft + kLegendBarWidth + 8;
constexpr char kNotObservedText[] = "not observed";

// Goes part/whole of the way from a to b; 10 to 20 at a quarter gives 10 + 3 = 13, as half of
// whole is added before dividing. The difference is taken in int because b may be below a.
uint8_t Mix(uint8_t a, uint8_t b, int part, int whole) {
  return static_cast<uint8_t>(a + ((static_cast<int>(b) - a) * part + whole / 2) / whole);
}

void FillRect(PixelSurface& surface, const PixelRect& r, Color color) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) surface.SetPixel(x, y, color);
  }
}

}  // namespace

Color ColorgrammeColor(uint64_t count, uint64_t most) {
  if (most == 0 || count == 0) return kViridis.front();
  // Past this test count is below most, so low is at most 15 and low + 1 stays inside the 17
  // entries.
  if (count >= most) return kViridis.back();
  // Position on the scale in 1/most steps of the 16 spans, exact in integers.
  constexpr uint64_t kSpans = kViridis.size() - 1;
  const uint64_t position = count * kSpans;
  // Count 3 of 10 gives position 48: low is 4, the remainder 8, and part 8 * 65536 / 10 = 52428,
  // about 0.8 of the way from entry 4 to entry 5.
  const size_t low = static_cast<size_t>(position / most);
  const int whole = 1 << 16;
  const int part = static_cast<int>((position % most) * whole / most);
  const Color a = kViridis[low], b = kViridis[low + 1];
  return Rgb(Mix(RedOf(a), RedOf(b), part, whole), Mix(GreenOf(a), GreenOf(b), part, whole),
             Mix(BlueOf(a), BlueOf(b), part, whole));
}

PixelRect ColorgrammeCell(int day, int hour) {
  return {kGridLeft + hour * kCellWidth, kGridTop + (day - 1) * kCellHeight, kCellWidth,
          kCellHeight};
}

std::string ColorgrammeFileName(std::string_view observer, const MonthCounts& month) {
  return std::string(observer) + "_" + ZeroPadded(month.month, 2) + ZeroPadded(month.year, 4) +
         ".png";
}

PixelSurface DrawColorgramme(const MonthCounts& month, std::string_view observer) {
  const int days = month.Days();
  const int gridHeight = days * kCellHeight;
  const int width = kLegendTextLeft + TextWidth(kNotObservedText, kScale) + kMargin;
  const int height = kGridTop + gridHeight + kMargin;
  PixelSurface surface(width, height, kColorgrammeBackground);

  // month.month must be 1 to 12, as it indexes the names unchecked.
  const std::string title = std::string(observer) + " - " +
                            std::string(kMonthNames[static_cast<size_t>(month.month - 1)]) + " " +
                            std::to_string(month.year) + " - events per UTC hour";
  DrawText(surface, kGridLeft, kMargin, title, kColorgrammeText, kScale);

  uint64_t most = 0;
  for (int i = 0; i < days * 24; ++i) {
    // Hours not observed are painted grey whatever their count, so they must not stretch the
    // scale.
    if (month.Observed(i)) most = std::max(most, month.counts[static_cast<size_t>(i)]);
  }
  for (int hour = 0; hour < 24; ++hour) {
    const std::string label = ZeroPadded(hour, 2);
    const PixelRect cell = ColorgrammeCell(1, hour);
    DrawText(surface, cell.x + (kCellWidth - TextWidth(label, kScale)) / 2, kHourLabelTop, label,
             kColorgrammeText, kScale);
  }
  for (int day = 1; day <= days; ++day) {
    const std::string label = std::to_string(day);
    const PixelRect first = ColorgrammeCell(day, 0);
    // Right-aligned, so that one-digit and two-digit days end 6 pixels left of the grid.
    DrawText(surface, kGridLeft - 6 - TextWidth(label, kScale),
             first.y + (kCellHeight - kLineHeight) / 2, label, kColorgrammeText, kScale);
    for (int hour = 0; hour < 24; ++hour) {
      const int index = (day - 1) * 24 + hour;
      const Color color = month.Observed(index)
                              ? ColorgrammeColor(month.counts[static_cast<size_t>(index)], most)
                              : kNotObservedColor;
      PixelRect inner = ColorgrammeCell(day, hour);
      inner.x += 1;
      inner.y += 1;
      inner.width -= 2;
      inner.height -= 2;
      FillRect(surface, inner, color);
    }
  }

  // The legend: the scale from the month's most (top) to 0 (bottom), then the grey of hours
  // not observed.
  const int barTop = kGridTop;
  // Two cell heights are held back for the gap and the grey box: 31 days give 620 - 40 = 580. The
  // minimum of 2 keeps the divisor barHeight - 1 above zero.
  const int barHeight = std::max(gridHeight - 2 * kCellHeight, 2);
  for (int y = 0; y < barHeight; ++y) {
    const uint64_t span = 1 << 16;
    const uint64_t fromBottom =
        static_cast<uint64_t>(barHeight - 1 - y) * span / static_cast<uint64_t>(barHeight - 1);
    FillRect(surface, {kLegendLeft, barTop + y, kLegendBarWidth, 1},
             ColorgrammeColor(fromBottom, span));
  }
  const auto label = [&](int y, uint64_t value) {
    DrawText(surface, kLegendTextLeft, y, std::to_string(value), kColorgrammeText, kScale);
  };
  label(barTop, most);
  // The middle label appears only when half is a whole number: 8 shows 4, 7 shows none.
  if (most >= 2 && most % 2 == 0) label(barTop + (barHeight - kLineHeight) / 2, most / 2);
  label(barTop + barHeight - kLineHeight, 0);
  const int greyTop = barTop + barHeight + kCellHeight / 2;
  FillRect(surface, {kLegendLeft, greyTop, kLegendBarWidth, kCellHeight}, kNotObservedColor);
  DrawText(surface, kLegendTextLeft, greyTop + (kCellHeight - kLineHeight) / 2, kNotObservedText,
           kColorgrammeText, kScale);
  return surface;
}

}  // namespace sky
