#include "shell/ini_file.h"

#include <gtest/gtest.h>

#include <optional>

namespace sky {
namespace {

TEST(ParseIniIntegerTest, AcceptsDecimalAndTheThreeHexForms) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"20", 20},
      {"0x14", 20},
      {"0X14", 20},
      {"$14", 20},
      {"$ff", 255},
      {"-5", -5},
      {"+7", 7},
      {"-$10", -16},
      {"  12 ", 12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"$-1", std::nullopt},
      {"--1", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"1 2", std::nullopt},
      {"x14", std::nullopt},
      {"On", std::nullopt},
  };
  for (const auto& c : cases) {
    int value = 12345;
    const bool ok = ParseIniInteger(c.text, value);
    EXPECT_EQ(ok, c.value.has_value()) << "'" << c.text << "'";
    if (ok && c.value) {
      EXPECT_EQ(value, *c.value) << "'" << c.text << "'";
    }
  }
}

TEST(IniFileTest, NamesMatchWithoutCaseAndSwitchesNeedExactOn) {
  IniFile ini;
  ini.LoadText("[Record_Options]\r\nFilter=on\r\nAutoLevel=On\r\nTimeStop=x\r\nTimeIgnore=$10\r\n");
  EXPECT_TRUE(ini.HasKey("RECORD_options", "autolevel"));
  EXPECT_FALSE(ini.ReadSwitch("record_options", "Filter", true));
  EXPECT_TRUE(ini.ReadSwitch("Record_options", "AUTOLEVEL", false));
  EXPECT_TRUE(ini.ReadSwitch("Record_options", "Missing", true));
  EXPECT_EQ(ini.ReadInteger("Record_options", "TimeStop", 2), 2);
  EXPECT_EQ(ini.ReadInteger("Record_options", "TimeIgnore", 3), 16);
  EXPECT_EQ(ini.ReadString("Other", "Key", "fallback"), "fallback");
}

TEST(IniFileTest, WritesInPlaceAppendsToSectionAndAddsSectionsAtTheEnd) {
  IniFile ini;
  ini.LoadText("[A]\nx=1\ny=2\n[B]\nz=3\n");
  ini.WriteString("a", "X", "10");
  ini.WriteString("A", "w", "4");
  ini.WriteString("C", "v", "5");
  EXPECT_EQ(ini.Text(),
            "[A]\r\nx=10\r\ny=2\r\nw=4\r\n\r\n\r\n[B]\r\nz=3\r\n\r\n\r\n[C]\r\nv=5\r\n");
}

TEST(IniFileTest, KeepsCommentsAndWritesEveryLineEndAsCrLf) {
  IniFile ini;
  ini.LoadText("[A]\r\n; first\r\n; second\r\nx=1\r\n");
  ini.WriteString("A", "x", "2");
  const std::string text = ini.Text();
  EXPECT_NE(text.find("; first\r\n; second\r\nx=2\r\n"), std::string::npos) << text;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '\r') << "at " << i;
      if (i > 1) {
        EXPECT_NE(text[i - 2], '\r') << "at " << i;
      }
    }
  }
}

TEST(IniFileTest, KeepsCodePageBytesAsTheyAre) {
  IniFile ini;
  ini.LoadText("[A]\r\nname=\xcd\xee\xe2\r\n");
  EXPECT_EQ(ini.ReadString("A", "name", ""), "\xcd\xee\xe2");
  ini.WriteString("A", "other", "\xff");
  EXPECT_EQ(ini.Text(), "[A]\r\nname=\xcd\xee\xe2\r\nother=\xff\r\n");
}

}  // namespace
}  // namespace sky
