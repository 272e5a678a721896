/*
 * Checks the conversion between UTC text and seconds since 1970 in both directions, with refusal
 * of text that is malformed, names no real time or lies before 1970.
 */
#include "cli/utc_text.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(UtcText, ParsesOnlyTheExactForm) {
  EXPECT_EQ(ParseUtcText("1970-01-01T00:00:00Z"), 0);
  // 12482 days of 86400 seconds plus 25920 for 07:12.
  EXPECT_EQ(ParseUtcText("2004-03-05T07:12:00Z"), 1078470720);
  EXPECT_EQ(ParseUtcText("2000-02-29T23:59:59Z"), 951868799);
  const char* bad[] = {"2004-03-05 07:12:00Z", "2004-03-05T07:12:00",
                       "2004-3-05T07:12:00Z",  "2003-02-29T00:00:00Z",
                       "2004-13-01T00:00:00Z", "2004-01-01T24:00:00Z",
                       "2004-01-01T00:60:00Z", "1969-12-31T23:59:59Z",
                       "20x4-01-01T00:00:00Z", ""};
  for (const char* text : bad) EXPECT_FALSE(ParseUtcText(text).has_value()) << text;
}

TEST(UtcText, FormatsBack) {
  EXPECT_EQ(FormatUtcText(1078470720), "2004-03-05T07:12:00Z");
  // The last second of 2026, where an error of one would change the year.
  EXPECT_EQ(ParseUtcText(FormatUtcText(1798761599)), 1798761599);
}

}  // namespace
}  // namespace sky
