// The colorgramme: every cell shows what the month's rmob.TXT says of the same hour, on a
// scale that grows lighter with the count; the picture has one row a day of the month.
#include "statistics/colorgramme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/bitmap_font.h"
#include "statistics/rmob_export.h"
#include "statistics/table_exports.h"
#include "support/table_bytes.h"

namespace sky {
namespace {

using test::RowsNamed;

// The day rows of an rmob.TXT: for each day its 24 cells ("???" or a count) as written.
std::vector<std::vector<std::string>> TxtCells(const std::string& text, int days) {
  std::vector<std::vector<std::string>> cells;
  size_t start = text.find("\r\n") + 2;  // after the hour header
  for (int day = 1; day <= days; ++day) {
    const size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    std::vector<std::string> row;
    size_t from = line.find('|') + 1;
    for (int hour = 0; hour < 24; ++hour) {
      const size_t bar = line.find('|', from);
      std::string cell = line.substr(from, bar - from);
      cell.erase(0, cell.find_first_not_of(' '));
      row.push_back(cell);
      from = bar + 1;
    }
    cells.push_back(row);
  }
  return cells;
}

double Lightness(Color c) { return 0.2126 * RedOf(c) + 0.7152 * GreenOf(c) + 0.0722 * BlueOf(c); }

// The text pixels of a region, cut to their bounding box: one string a row, '#' for ink.
using Ink = std::vector<std::string>;
constexpr Color kInk = Rgb(0, 0, 0);

Ink Trimmed(const PixelSurface& s, int x0, int y0, int x1, int y1) {
  int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (s.Pixel(x, y) != kInk) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  Ink ink;
  for (int y = top; y <= bottom; ++y) {
    std::string row;
    for (int x = left; x <= right; ++x) row += s.Pixel(x, y) == kInk ? '#' : '.';
    ink.push_back(row);
  }
  return ink;
}

// What text looks like in the pictures' font at their scale, drawn on a surface of its own.
Ink InkOf(std::string_view text) {
  PixelSurface s(TextWidth(text, 2) + 4, 2 * kGlyphHeight + 4, Rgb(255, 255, 255));
  DrawText(s, 2, 2, text, kInk, 2);
  return Trimmed(s, 0, 0, s.Width(), s.Height());
}

// The lines of text between columns x0 and x1, top to bottom: runs of rows holding ink.
std::vector<Ink> TextLines(const PixelSurface& s, int x0, int x1, int y0, int y1) {
  std::vector<Ink> lines;
  int start = -1;
  for (int y = y0; y <= y1; ++y) {
    bool inked = false;
    for (int x = x0; y < y1 && x < x1 && !inked; ++x) inked = s.Pixel(x, y) == kInk;
    if (inked && start < 0) start = y;
    if (!inked && start >= 0) {
      lines.push_back(Trimmed(s, x0, start, x1, y));
      start = -1;
    }
  }
  return lines;
}

// The title names the observer and the month; the legend beside the grid gives the month's
// most (the last day included), half of it when that is a whole number, and 0; the cells
// have the colours worked out by hand from the scale's samples.
TEST(Colorgramme, TitleLegendAndCellsShowTheMonthAndItsMost) {
  struct Case {
    std::string label;
    std::vector<std::string> names;
    std::string title;
    std::vector<std::string> legend;
    int day, hour;
    Color color;  // of that cell
  };
  const auto repeated = [](int n, const std::string& hour) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(hour + "-" + std::to_string(i) + "_0");
    return names;
  };
  const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      // 4 of 9: 4 * 16 / 9 = 7 1/9 of the way between samples 7 (35,129,141) and 8 (31,144,139).
      {"odd most on the last day",
       joined(repeated(4, "5_12_2026_3"), repeated(9, "31_12_2026_10")),
       "Ivanov_A - December 2026 - events per UTC hour",
       {"9", "0", "not observed"},
       5,
       3,
       Rgb(35, 131, 141)},
      // 3 of 12: exactly sample 4.
      {"even most",
       joined(repeated(12, "1_2_2027_0"), repeated(3, "28_2_2027_23")),
       "Ivanov_A - February 2027 - events per UTC hour",
       {"12", "6", "0", "not observed"},
       28,
       23,
       Rgb(61, 82, 140)},
      {"one event in January",
       {"15_1_2027_12-0_0"},
       "Ivanov_A - January 2027 - events per UTC hour",
       {"1", "0", "not observed"},
       15,
       12,
       Rgb(252, 231, 33)},
  };
  for (const Case& c : cases) {
    const auto months = CountEventsByMonth(RowsNamed(c.names));
    ASSERT_EQ(months.size(), 1u) << c.label;
    const PixelSurface picture = DrawColorgramme(months[0], "Ivanov_A");
    const PixelRect first = ColorgrammeCell(1, 0);
    const std::vector<Ink> top = TextLines(picture, 0, picture.Width(), 0, first.y);
    ASSERT_FALSE(top.empty()) << c.label;
    EXPECT_EQ(top[0], InkOf(c.title)) << c.label << ": the title";

    const PixelRect corner = ColorgrammeCell(1, 23);
    const std::vector<Ink> legend =
        TextLines(picture, corner.x + corner.width, picture.Width(), first.y, picture.Height());
    ASSERT_EQ(legend.size(), c.legend.size()) << c.label;
    for (size_t i = 0; i < legend.size(); ++i) {
      EXPECT_EQ(legend[i], InkOf(c.legend[i])) << c.label << ": legend line " << i;
    }
    const PixelRect cell = ColorgrammeCell(c.day, c.hour);
    EXPECT_EQ(picture.Pixel(cell.x + cell.width / 2, cell.y + cell.height / 2), c.color) << c.label;
  }
}

TEST(Colorgramme, EveryCellShowsTheCountOfTheRmobTxtForThatHour) {
  // December 2026 observed from the 2nd 05:00 to the 30th 19:00, with a busy hour and quiet ones.
  std::vector<std::string> names = {"2_12_2026_5-1_0", "30_12_2026_19-59_0"};
  for (int i = 0; i < 12; ++i) names.push_back("14_12_2026_3-" + std::to_string(i) + "_0");
  for (int i = 0; i < 5; ++i) names.push_back("20_12_2026_22-" + std::to_string(i) + "_0");
  names.push_back("7_12_2026_0-0_0");
  const auto months = CountEventsByMonth(RowsNamed(names));
  ASSERT_EQ(months.size(), 1u);
  const MonthCounts& month = months[0];
  const auto cells = TxtCells(RmobTxtText(month, "Ivanov_A", {}), 31);
  const PixelSurface picture = DrawColorgramme(month, "Ivanov_A");

  uint64_t most = 0;
  for (const auto& row : cells) {
    for (const auto& cell : row) {
      if (cell != "???") most = std::max<uint64_t>(most, std::stoull(cell));
    }
  }
  ASSERT_EQ(most, 12u);
  int observed = 0;
  for (int day = 1; day <= 31; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const std::string& cell = cells[static_cast<size_t>(day - 1)][static_cast<size_t>(hour)];
      const PixelRect r = ColorgrammeCell(day, hour);
      const Color expected =
          cell == "???" ? kNotObservedColor : ColorgrammeColor(std::stoull(cell), most);
      observed += cell != "???";
      // The whole inside of the cell, its border white.
      EXPECT_EQ(picture.Pixel(r.x + 1, r.y + 1), expected) << day << " " << hour;
      EXPECT_EQ(picture.Pixel(r.x + r.width - 2, r.y + r.height - 2), expected);
      EXPECT_EQ(picture.Pixel(r.x, r.y + r.height / 2), kColorgrammeBackground);
    }
  }
  EXPECT_EQ(observed, (29 * 24 + 19) - (1 * 24 + 5) + 1);  // 2nd 05:00 .. 30th 19:00
  EXPECT_EQ(picture.Pixel(ColorgrammeCell(14, 3).x + 5, ColorgrammeCell(14, 3).y + 5),
            ColorgrammeColor(1, 1));
  EXPECT_EQ(ColorgrammeFileName("Ivanov_A", month), "Ivanov_A_122026.png");
}

TEST(Colorgramme, OneRowADayOfTheMonthAndTheLegendBeside) {
  const auto months = CountEventsByMonth(RowsNamed({"3_2_2027_1-0_0", "20_12_2026_1-0_0"}));
  ASSERT_EQ(months.size(), 2u);
  const PixelSurface december = DrawColorgramme(months[0], "A");
  const PixelSurface february = DrawColorgramme(months[1], "A");
  const PixelRect lastDecember = ColorgrammeCell(31, 23);
  EXPECT_EQ(december.Height() - february.Height(), 3 * lastDecember.height);
  EXPECT_EQ(december.Width(), february.Width());
  EXPECT_GT(december.Height(), lastDecember.y + lastDecember.height);
  // Right of the grid: the legend's scale, the most at its top and 0 at its bottom.
  bool top = false, bottom = false;
  for (int x = lastDecember.x + lastDecember.width; x < december.Width(); ++x) {
    for (int y = 0; y < december.Height(); ++y) {
      top = top || december.Pixel(x, y) == ColorgrammeColor(1, 1);
      bottom = bottom || december.Pixel(x, y) == ColorgrammeColor(0, 1);
    }
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
}

TEST(Colorgramme, TheScaleGrowsLighterWithTheCountAndNeverLooksGrey) {
  for (uint64_t most : {1u, 7u, 250u, 100000u}) {
    double previous = -1;
    for (uint64_t count = 0; count <= most; count += std::max<uint64_t>(1, most / 50)) {
      const Color c = ColorgrammeColor(count, most);
      EXPECT_GT(Lightness(c), previous) << count << " of " << most;
      previous = Lightness(c);
      EXPECT_NE(c, kNotObservedColor);
    }
    EXPECT_EQ(ColorgrammeColor(most, most), Rgb(252, 231, 33));
    EXPECT_EQ(ColorgrammeColor(0, most), Rgb(71, 1, 85));
  }
}

TEST(Colorgramme, ExportsMakeOnePictureAMonth) {
  ExportRequest request;
  request.colorgramme = true;
  request.observer = "Ivanov_A";
  request.outDir = "/out";
  const auto files = BuildExports(RowsNamed({"31_1_2004_23-5_0", "1_2_2004_0-5_0"}), request);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "/out/Ivanov_A_012004.png");
  EXPECT_EQ(files[1].path, "/out/Ivanov_A_022004.png");
  ASSERT_TRUE(files[1].picture.has_value());
  EXPECT_EQ(
      files[1].picture->Height(),
      DrawColorgramme(CountEventsByMonth(RowsNamed({"1_2_2004_0-5_0"}))[0], "Ivanov_A").Height());
}

}  // namespace
}  // namespace sky
