/*
 * Checks which strings count as event names and what is read out of them. Each name in the table
 * goes through IsEventName, ParseEventName and AudioFilePath, which must agree, so a string that
 * is no event name never becomes a file path. A separate test then compares the parsed fields one
 * by one.
 */
#include "eventlog/event_name.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace sky {
namespace {

// The name is a std::string because one case holds a NUL in its middle.
struct NameCase {
  std::string name;
  bool valid;
};

class EventNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EventNameTest, OnlyTheEventNameFormGivesAnAudioPath) {
  const NameCase& c = GetParam();
  EXPECT_EQ(IsEventName(c.name), c.valid) << c.name;
  EXPECT_EQ(ParseEventName(c.name).has_value(), c.valid) << c.name;
  const auto path = AudioFilePath("/data/obs", c.name);
  if (c.valid) {
    // Ends the test for this name if there is no path, before it is dereferenced.
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, std::filesystem::path("/data/obs") / (c.name + ".wav"));
  } else {
    EXPECT_FALSE(path.has_value()) << c.name;
  }
}

// The refused names include path parts, blanks at either end, wrong separators, fields that are
// empty or too long, and a full-width digit. The last case gives its length of 17 explicitly;
// without it the string would end at the NUL and be the valid 5_3_2004_7-12_0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventNameTest,
    ::testing::Values(NameCase{"5_3_2004_7-12_0", true}, NameCase{"31_12_2004_23-59_7", true},
                      NameCase{"1_1_2005_0-0_0", true}, NameCase{"5_3_2004_7-9_12", true},
                      NameCase{"5_3_2004_7-9_2147483647", true}, NameCase{"", false},
                      NameCase{"../x", false}, NameCase{"a/b", false}, NameCase{"..\\x", false},
                      NameCase{"/etc/passwd", false}, NameCase{"5_3_2004_7-12_0/../../x", false},
                      NameCase{"../5_3_2004_7-12_0", false}, NameCase{" 5_3_2004_7-12_0", false},
                      NameCase{"5_3_2004_7-12_0 ", false}, NameCase{"5_3_2004_7-12", false},
                      NameCase{"5_3_2004_7_12_0", false}, NameCase{"5_3_2004_7-12_0_1", false},
                      NameCase{"5_3_2004-7-12_0", false}, NameCase{"5__2004_7-12_0", false},
                      NameCase{"123_3_2004_7-12_0", false}, NameCase{"5_3_20041_7-12_0", false},
                      NameCase{"5_3_2004_7-12_12345678901", false},
                      NameCase{"5_3_2004_7-12_0.wav", false}, NameCase{"５_3_2004_7-12_0", false},
                      NameCase{std::string("5_3_2004_7-12_0\0x", 17), false}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      return ReadableCaseName(info.index, info.param.name);
    });

TEST(EventNameFieldsTest, EachFieldIsReadFromItsPlace) {
  // The order is day, month, year, hour, minute, number. Leading zeros are dropped and read as
  // decimal, so 0042 is 42, and the ten-digit 9999999999 needs more than 32 bits.
  const struct {
    std::string name;
    EventNameFields fields;
  } cases[] = {
      {"5_3_2004_7-12_0", {5, 3, 2004, 7, 12, 0}},
      {"31_12_2004_23-59_7", {31, 12, 2004, 23, 59, 7}},
      {"1_1_5_0-0_0", {1, 1, 5, 0, 0, 0}},
      {"09_08_0204_06-05_0042", {9, 8, 204, 6, 5, 42}},
      {"5_3_2004_7-9_9999999999", {5, 3, 2004, 7, 9, 9999999999}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseEventName(c.name);
    ASSERT_TRUE(parsed.has_value()) << c.name;
    EXPECT_EQ(*parsed, c.fields) << c.name;
  }
}

}  // namespace
}  // namespace sky
