/*
 * Checks the text made for recorded events: a duration cell, a file name built in two steps, and a
 * mark with the outcome. The first two run over tables of cases, where a mismatch does not stop
 * the later ones.
 */
#include "recording/event_text.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(DurationCellText, TwoDecimalsWithPointRightAlignedAfterABlank) {
  struct Case {
    int64_t samples;
    int32_t rate;
    const char* text;
  };
  // Rounding may carry into the whole seconds: 26459999 / 44100 is 599.99998, which gives 600.00.
  const Case cases[] = {
      {2206, 44100, " 0.05"},     // just over the shortest counted event
      {441000, 44100, " 10.00"},  // ten seconds
      {544441, 44100, " 12.35"},  // 12.3456 s rounds up
      {552, 11025, " 0.05"},
      {16537, 22050, " 0.75"},  // 0.74997 s
      {0, 44100, " 0.00"},
      {220, 44100, " 0.00"},  // 0.00499 s
      {221, 44100, " 0.01"},  // 0.00501 s
      {44100 * 600 - 1, 44100, " 600.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DurationCellText(c.samples, c.rate), c.text) << c.samples << " at " << c.rate;
  }
}

TEST(EventName, DayMonthYearHourMinuteOrdinalWithoutPadding) {
  struct Case {
    StartMinute m;
    int64_t ordinal;
    const char* name;
  };
  const Case cases[] = {
      {{2004, 3, 5, 7, 9}, 0, "5_3_2004_7-9_0"},
      {{2026, 12, 31, 23, 59}, 12, "31_12_2026_23-59_12"},
      {{2000, 1, 1, 0, 0}, 2147483647, "1_1_2000_0-0_2147483647"},
  };
  for (const Case& c : cases) {
    EventNameBuffer name;
    // Filling with a non-zero byte makes the check for '\0' below prove that the terminator was
    // really written.
    name.fill('#');
    // The base length excludes the underscore before the ordinal: 12 for "5_3_2004_7-9".
    const size_t base = FormatEventBaseName(c.m, name);
    const size_t full = AppendOrdinal(name, base, c.ordinal);
    EXPECT_EQ(std::string(name.data(), full), c.name);
    EXPECT_EQ(name[full], '\0');
    // Appending again replaces the ordinal rather than extending the name.
    const size_t again = AppendOrdinal(name, base, 7);
    EXPECT_EQ(std::string(name.data(), again), std::string(c.name).substr(0, base) + "_7");
  }
}

TEST(EventMark, SavedFailedOrUntouched) {
  EXPECT_EQ(EventMark(true, true), "+");
  EXPECT_EQ(EventMark(true, false), "Ошибка при создании файла");
  // With the first argument false there is no mark, whatever the second says.
  EXPECT_FALSE(EventMark(false, true).has_value());
  EXPECT_FALSE(EventMark(false, false).has_value());
}

}  // namespace
}  // namespace sky
