/*
 * Checks the routines that take the day, month, year, hour and minute out of an event name such as
 * 5_3_2004_7-9_0, and the integer parser they are tested alongside. Well-formed names run through
 * one table that calls the routines on the same text; malformed ones run through a second table
 * that compares the exact text of the EventTimeError. Plain tests cover what falls between the
 * two: empty names, empty date fields and the limits of the parser. The tests share no state, so
 * their order does not matter.
 */
#include "statistics/event_time_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "statistics/event_time_error.h"
#include "support/case_name.h"

namespace sky {
namespace {

// One name with the values expected from it. The date texts are kept as written, so 05_03_2004
// keeps its zeros while day and month are compared as 5 and 3.
struct NameCase {
  std::string name;
  int day, month, year, hourOfDay;
  std::string date, dateAndHour, twoDigitHour;
  int minute;
};

// The plain tests below can use the same suite name, because gtest registers this parameterised
// one under its prefix, as Names/EventNameFields.
class EventNameFields : public ::testing::TestWithParam<NameCase> {};

TEST_P(EventNameFields, AreReadBackwardsFromTheLastDash) {
  const NameCase& c = GetParam();
  EXPECT_EQ(getday(c.name), c.day);
  EXPECT_EQ(getmounth(c.name), c.month);
  EXPECT_EQ(getyear(c.name), c.year);
  EXPECT_EQ(GetHour(c.name), c.hourOfDay);
  EXPECT_EQ(EventDateText(c.name), c.date);
  EXPECT_EQ(EventDateHourText(c.name), c.dateAndHour);
  // TwoDigitHour is given the text already cut before the dash, not the whole name: 5_3_2004_7
  // gives 07.
  EXPECT_EQ(TwoDigitHour(EventDateHourText(c.name)), c.twoDigitHour);
  EXPECT_EQ(EventMinute(c.name), c.minute);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EventNameFields,
    ::testing::Values(
        NameCase{"5_3_2004_7-9_0", 5, 3, 2004, 7, "5_3_2004", "5_3_2004_7", "07", 9},
        NameCase{"31_12_2004_23-59_7", 31, 12, 2004, 23, "31_12_2004", "31_12_2004_23", "23", 59},
        NameCase{"1_1_2005_0-0_0", 1, 1, 2005, 0, "1_1_2005", "1_1_2005_0", "00", 0},
        NameCase{"5_3_2004_9-10_1", 5, 3, 2004, 9, "5_3_2004", "5_3_2004_9", "09", 10},
        NameCase{"5_3_2004_10-1_1", 5, 3, 2004, 10, "5_3_2004", "5_3_2004_10", "10", 1},
        // A long ordinal changes nothing.
        NameCase{"5_3_2004_7-9_12345", 5, 3, 2004, 7, "5_3_2004", "5_3_2004_7", "07", 9},
        // Zero-padded fields read as their value.
        NameCase{"05_03_2004_07-09_0", 5, 3, 2004, 7, "05_03_2004", "05_03_2004_07", "07", 9}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      return ReadableCaseName(info.index, info.param.name);
    });

// These four answer -1 for an empty name instead of throwing; EventDateText differs, and its error
// for the same input is in the table below.
TEST(EventNameFields, EmptyNameGivesMinusOneFromTheNumericRoutines) {
  EXPECT_EQ(GetHour(""), -1);
  EXPECT_EQ(getyear(""), -1);
  EXPECT_EQ(getmounth(""), -1);
  EXPECT_EQ(getday(""), -1);
}

// Only EventTimeError is turned into text; another exception type escapes and fails the test. The
// fallback "no error" equals none of the expected messages, so a call that wrongly succeeds is
// reported.
std::string ErrorOf(void (*call)(const std::string&), const std::string& text) {
  try {
    call(text);
  } catch (const EventTimeError& e) {
    return e.what();
  }
  return "no error";
}

struct BadCase {
  // Only a label for the output; the function actually run is the pointer in the next field.
  const char* routine;
  void (*call)(const std::string&);
  std::string text;
  std::string message;
};

class MalformedNames : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedNames, EndWithTheirError) {
  const BadCase& c = GetParam();
  EXPECT_EQ(ErrorOf(c.call, c.text), c.message) << c.routine << " of '" << c.text << "'";
}

// These wrappers drop the results, which differ in type, so that one pointer type fits every
// routine in the table.
void CallGetHour(const std::string& s) { GetHour(s); }
void CallGetYear(const std::string& s) { getyear(s); }
void CallGetMonth(const std::string& s) { getmounth(s); }
void CallGetDay(const std::string& s) { getday(s); }
void CallDateText(const std::string& s) { EventDateText(s); }
void CallDateHourText(const std::string& s) { EventDateHourText(s); }
void CallTwoDigitHour(const std::string& s) { TwoDigitHour(s); }
void CallMinute(const std::string& s) { EventMinute(s); }

// The message quotes the piece that failed to convert, or the whole text when a separator is
// missing. In 3_2004_7-9_0 the scan back from the dash passes 7 and 2004, then finds no underscore
// before the 3, so getmounth quotes the full name.
INSTANTIATE_TEST_SUITE_P(
    Errors, MalformedNames,
    ::testing::Values(
        BadCase{"GetHour", CallGetHour, "5_3_2004_x-9_0", "'x' is not a valid integer value"},
        BadCase{"GetHour", CallGetHour, "5_3_2004_-9_0", "'' is not a valid integer value"},
        BadCase{"getyear", CallGetYear, "5_3_20o4_7-9_0", "'20o4' is not a valid integer value"},
        BadCase{"getmounth", CallGetMonth, "5_ 3_2004_7-9_0", "' 3' is not a valid integer value"},
        BadCase{"getday", CallGetDay, "Ошибка_3_2004_7-9_0",
                "'Ошибка' is not a valid integer value"},
        BadCase{"getday", CallGetDay, "99999999999_3_2004_7-9_0",
                "'99999999999' is not a valid integer value"},
        BadCase{"getday", CallGetDay, "+-5_3_2004_7-9_0", "'+-5' is not a valid integer value"},
        // Missing separators: every scan stops at the start of the text.
        BadCase{"GetHour", CallGetHour, "5_3_2004_7_9_0",
                "'5_3_2004_7_9_0' is not a valid integer value"},
        BadCase{"GetHour", CallGetHour, "-", "'-' is not a valid integer value"},
        BadCase{"GetHour", CallGetHour, "7-9_0", "'7-9_0' is not a valid integer value"},
        BadCase{"getyear", CallGetYear, "2004_7-9_0", "'2004_7-9_0' is not a valid integer value"},
        BadCase{"getmounth", CallGetMonth, "3_2004_7-9_0",
                "'3_2004_7-9_0' is not a valid integer value"},
        BadCase{"getday", CallGetDay, "3_2004_7-9_0",
                "'3_2004_7-9_0' is not a valid integer value"},
        BadCase{"EventDateText", CallDateText, "7-9_0", "'7-9_0' is not a valid integer value"},
        BadCase{"EventDateText", CallDateText, "", "'' is not a valid integer value"},
        BadCase{"EventDateHourText", CallDateHourText, "5_3_2004_7",
                "'5_3_2004_7' is not a valid integer value"},
        BadCase{"TwoDigitHour", CallTwoDigitHour, "7", "'7' is not a valid integer value"},
        BadCase{"TwoDigitHour", CallTwoDigitHour, "5_3_2004_", "'' is not a valid integer value"},
        BadCase{"EventMinute", CallMinute, "5_3_2004_7-9",
                "'5_3_2004_7-9' is not a valid integer value"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // The routine is part of the label because a text can occur twice: 7-9_0 goes to both
      // GetHour and EventDateText.
      return ReadableCaseName(info.index, std::string(info.param.routine) + "_" + info.param.text);
    });

// The separators are present here, so the cut succeeds with nothing in it: in _7-9_0 no character
// precedes the underscore before the hour.
TEST(EventNameFields, DataOfANameWhoseDateFieldIsEmptyIsEmpty) {
  EXPECT_EQ(EventDateText("_7-9_0"), "");
  EXPECT_EQ(EventDateHourText("-9_0"), "");
}

// Accepted values span the signed 32-bit range, with at most one leading sign, at least one digit
// and no trailing blank.
TEST(EventNameFields, SignedIntegersConvertLikeTheFieldsOfTheWindow) {
  EXPECT_EQ(ParseEventInteger("-2147483648"), -2147483648LL);
  EXPECT_EQ(ParseEventInteger("+12"), 12);
  EXPECT_THROW(ParseEventInteger("2147483648"), EventTimeError);
  EXPECT_THROW(ParseEventInteger("-"), EventTimeError);
  EXPECT_THROW(ParseEventInteger("1 "), EventTimeError);
}

// A doubled sign once made the parser negate the smallest 64-bit value (undefined behaviour
// that the sanitizer build stops at); every such text is refused, none is negated.
TEST(EventNameFields, NoTextOverflowsTheIntegerParser) {
  // Besides doubled signs, the list holds 18446744073709551616, which is 2 to the 64th and would
  // wrap to 0 in unsigned 64-bit arithmetic, and -2147483649, one below the lowest accepted value.
  for (const char* text :
       {"--9223372036854775808", "-+9223372036854775808", "+-1", "--1", "-9223372036854775808",
        "18446744073709551616", "-2147483649", "99999999999999999999999"}) {
    EXPECT_THROW(ParseEventInteger(text), EventTimeError) << text;
  }
  EXPECT_EQ(ParseEventInteger("2147483647"), 2147483647);
  EXPECT_EQ(ParseEventInteger("-0"), 0);
}

}  // namespace
}  // namespace sky
