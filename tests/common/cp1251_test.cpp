/*
 * Checks the UTF-8 and Windows-1251 converters as inverses and against fixed bytes, which a
 * matching error in both directions would fail.
 */
#include "common/cp1251.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(Cp1251, RoundTripsRussianTextOfTheProgram) {
  const std::string texts[] = {" Всего событий: 0", "Ошибка при создании файла", "Ёё №",
                               "plain ASCII 0.35"};
  for (const auto& t : texts) EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(t)), t);
}

TEST(Cp1251, MapsKnownBytes) {
  EXPECT_EQ(Utf8ToCp1251("А"), "\xC0");
  EXPECT_EQ(Utf8ToCp1251("я"), "\xFF");
  EXPECT_EQ(Utf8ToCp1251("№"), "\xB9");
  EXPECT_EQ(Utf8ToCp1251("Ё"), "\xA8");
  EXPECT_EQ(Cp1251ToUtf8("\xE0\xE1"), "аб");
}

TEST(Cp1251, UnmappableAndMalformedInputBecomesReplacement) {
  // Each unmappable character gives one '?', not one for each of its three bytes.
  EXPECT_EQ(Utf8ToCp1251("日本"), "??");
  EXPECT_EQ(Utf8ToCp1251("a\xC3"), "a?");
}

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
  std::string all;
  // The range takes in 0x98, which Windows-1251 leaves unassigned.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

}  // namespace
}  // namespace sky
