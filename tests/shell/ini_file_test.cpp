/*
 * Pins how settings text is parsed, edited and written back. The integer parser is checked on its
 * own; the other tests feed text to an IniFile, mostly through LoadText, and compare what its
 * readers return, or the exact text it gives back after WriteString. Tables of cases hold the
 * input beside the expected result, so a new rule is usually a new row. Editing works line by
 * line: what a write does not address must come back in its place, with line ends turned into CR
 * LF. Load and Save run on real files in a temporary folder.
 */
#include "shell/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/safe_file.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

// Hex digits fill 32 bits and are taken as a signed int, while decimal text must fit the int
// range: $FFFFFFFF gives -1, but 2147483648 is refused. A sign goes before the $, so -$10 is -16
// and $-1 is no number.
TEST(ParseIniIntegerTest, AcceptsDecimalAndTheThreeHexForms) {
  struct Case {
    const char* text;
    // Empty means that the text must be refused.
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
    // No case expects 12345, so a parser that returns true without storing a result fails the
    // comparison below.
    int value = 12345;
    const bool ok = ParseIniInteger(c.text, value);
    EXPECT_EQ(ok, c.value.has_value()) << "'" << c.text << "'";
    if (ok && c.value) {
      EXPECT_EQ(value, *c.value) << "'" << c.text << "'";
    }
  }
}

// A key that is present decides its switch whatever default is passed: Filter=on reads as false
// although true is given. The passed default comes back for Missing, which the text does not hold.
TEST(IniFileTest, NamesMatchWithoutCaseAndSwitchesNeedExactOn) {
  IniFile ini;
  ini.LoadText("[Record_Options]\r\nFilter=on\r\nAutoLevel=On\r\nTimeStop=x\r\nTimeIgnore=$10\r\n");
  EXPECT_TRUE(ini.HasKey("RECORD_options", "autolevel"));
  EXPECT_FALSE(ini.ReadSwitch("record_options", "Filter", true));
  EXPECT_TRUE(ini.ReadSwitch("Record_options", "AUTOLEVEL", false));
  EXPECT_TRUE(ini.ReadSwitch("Record_options", "Missing", true));
  // The text x is no integer, so the passed 2 comes back; $10 is hex and gives 16, not the passed
  // 3.
  EXPECT_EQ(ini.ReadInteger("Record_options", "TimeStop", 2), 2);
  EXPECT_EQ(ini.ReadInteger("Record_options", "TimeIgnore", 3), 16);
  EXPECT_EQ(ini.ReadString("Other", "Key", "fallback"), "fallback");
}

// The arguments of one WriteString call. A case applies its calls in order to the same IniFile.
struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// Whole texts are compared, so a moved line, a lost comment or an extra blank line fails a case
// just as a wrong value does.
TEST(IniFileTest, WritesChangeOnlyTheLinesTheyAddressAndKeepEveryOtherLine) {
  struct Case {
    const char* what;
    const char* before;
    std::vector<Write> writes;
    const char* after;
  };
  // The rows fix where a new key lands: after the last entry of the first section with that name,
  // so w=3 goes between x=1 and the comment about A, or right after the header if the section has
  // no entry. A missing section is added at the end, with one blank line before it unless the text
  // is empty or already ends in a blank line.
  const Case cases[] = {
      {"a file nothing is written to comes back as it was",
       "; head\r\n\r\n[A]\r\n k = v \r\njunk\r\n\r\n[B]\r\n; tail\r\n",
       {},
       "; head\r\n\r\n[A]\r\n k = v \r\njunk\r\n\r\n[B]\r\n; tail\r\n"},
      {"comments, junk and lines without a key survive, also after the last entry",
       "; head\r\n[A]\r\nk=1\r\njunk line\r\n=no key\r\n[unclosed\r\n; tail\r\n# hash\r\n",
       {{"A", "k", "2"}},
       "; head\r\n[A]\r\nk=2\r\njunk line\r\n=no key\r\n[unclosed\r\n; tail\r\n# hash\r\n"},
      {"a value replaced where it stands keeps the key's spelling",
       "[Record_Options]\r\nTimeStop=3\r\nFilter=Off\r\n",
       {{"record_OPTIONS", "TIMESTOP", "4"}},
       "[Record_Options]\r\nTimeStop=4\r\nFilter=Off\r\n"},
      {"blanks around a value stay where they were",
       "[A]\r\n  Key = 5  \r\nEmpty =  \r\n",
       {{"A", "key", "70"}, {"A", "empty", "1"}},
       "[A]\r\n  Key = 70  \r\nEmpty =  1\r\n"},
      {"a new key goes after its section's last entry, not at the end of the file",
       "[A]\r\nx=1\r\n; about A\r\n\r\n[B]\r\ny=2\r\n",
       {{"a", "w", "3"}},
       "[A]\r\nx=1\r\nw=3\r\n; about A\r\n\r\n[B]\r\ny=2\r\n"},
      {"a new key of a section without entries goes right after its header",
       "[A]\r\n; nothing yet\r\n[B]\r\ny=2\r\n",
       {{"A", "k", "v"}},
       "[A]\r\nk=v\r\n; nothing yet\r\n[B]\r\ny=2\r\n"},
      {"new keys keep the order they are written in",
       "[A]\r\nx=1\r\n[B]\r\n",
       {{"A", "p", "1"}, {"A", "q", "2"}},
       "[A]\r\nx=1\r\np=1\r\nq=2\r\n[B]\r\n"},
      {"a missing section is created at the end, one blank line after the text",
       "[A]\r\nx=1\r\n; tail\r\n",
       {{"C", "v", "5"}, {"c", "w", "6"}, {"D", "u", "7"}},
       "[A]\r\nx=1\r\n; tail\r\n\r\n[C]\r\nv=5\r\nw=6\r\n\r\n[D]\r\nu=7\r\n"},
      {"a blank line already at the end is the one",
       "[A]\r\nx=1\r\n\r\n",
       {{"C", "v", "5"}},
       "[A]\r\nx=1\r\n\r\n[C]\r\nv=5\r\n"},
      {"a file's own wider spacing stays as it was",
       "[A]\r\nx=1\r\n\r\n\r\n\r\n[B]\r\ny=2\r\n\r\n\r\n",
       {{"B", "y", "3"}, {"C", "v", "5"}},
       "[A]\r\nx=1\r\n\r\n\r\n\r\n[B]\r\ny=3\r\n\r\n\r\n[C]\r\nv=5\r\n"},
      {"\"Record_options\" and \"Record_Options\" are one section",
       "[Record_Options]\r\nFrequency=11025\r\n[Other_Options]\r\n",
       {{"Record_options", "TypeFilter", "2"}, {"Record_Options", "Frequency", "22050"}},
       "[Record_Options]\r\nFrequency=22050\r\nTypeFilter=2\r\n[Other_Options]\r\n"},
      {"of duplicate keys and sections the first is written, the others are kept",
       "[A]\r\nk=first\r\nK=second\r\n[a]\r\nk=third\r\n",
       {{"A", "k", "new"}},
       "[A]\r\nk=new\r\nK=second\r\n[a]\r\nk=third\r\n"},
      {"a key only in a later section of the same name joins the first one",
       "[A]\r\nx=1\r\n[a]\r\nonly=2\r\n",
       {{"A", "only", "3"}},
       "[A]\r\nx=1\r\nonly=3\r\n[a]\r\nonly=2\r\n"},
      {"entries before the first section belong to none",
       "k=1\r\n[A]\r\n",
       {{"A", "k", "2"}},
       "k=1\r\n[A]\r\nk=2\r\n"},
      {"an empty file gets the section and the key", "", {{"A", "k", "v"}}, "[A]\r\nk=v\r\n"},
      {"an empty file stays empty", "", {}, ""},
      {"a file of blank lines gets no more of them",
       "\r\n",
       {{"A", "k", "v"}},
       "\r\n[A]\r\nk=v\r\n"},
      {"a last line without a line end is replaced in place",
       "[A]\r\nk=1",
       {{"A", "k", "2"}},
       "[A]\r\nk=2\r\n"},
      {"a last line without a line end gets one before an appended key",
       "[A]\r\nk=1",
       {{"A", "j", "2"}},
       "[A]\r\nk=1\r\nj=2\r\n"},
      {"LF and lone CR line ends become CR LF",
       "[A]\nx=1\ry=2\r\n\n",
       {{"A", "y", "3"}},
       "[A]\r\nx=1\r\ny=3\r\n\r\n"},
  };
  for (const auto& c : cases) {
    IniFile ini;
    ini.LoadText(c.before);
    for (const auto& w : c.writes) ini.WriteString(w.section, w.key, w.value);
    const std::string text = ini.Text();
    EXPECT_EQ(text, c.after) << c.what;

    // Loading the written text and writing it again must change nothing; otherwise a file would
    // drift a little with each save.
    IniFile reloaded;
    reloaded.LoadText(text);
    EXPECT_EQ(reloaded.Text(), text) << c.what;
    // These reads come after the last write, so a case must not write two different values to one
    // key: the earlier one would be looked for in vain.
    for (const auto& w : c.writes) {
      // No case writes the value "-", so getting it back means that the key was not found.
      EXPECT_EQ(ini.ReadString(w.section, w.key, "-"), w.value) << c.what << ": " << w.key;
      EXPECT_EQ(reloaded.ReadString(w.section, w.key, "-"), w.value) << c.what << ": " << w.key;
    }
  }
}

// A lookup stops at the first section of the name. In the row with the key "only", a later [a]
// holds it, yet it counts as missing, which is why a write of such a key adds it to the first
// section.
TEST(IniFileTest, ReadsTheFirstKeyOfTheFirstSectionOfThatName) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    // Empty means that HasKey is false and that ReadString gives back its fallback.
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"[A]\r\nk=first\r\nK=second\r\n", "A", "k", "first"},
      {"[A]\r\nk=first\r\n[a]\r\nk=later\r\n", "a", "K", "first"},
      {"[A]\r\nx=1\r\n[a]\r\nonly=2\r\n", "A", "only", std::nullopt},
      {"[A]\r\n  Key  =  two words  \r\n", "A", "key", "two words"},
      {"[A]\r\n\tKey\t=\tv\t\r\n", "A", "Key", "v"},
      {"[A]\r\nk=\r\n", "A", "k", ""},
      {"[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
      {"[A]\r\nmy key=v\r\n", "A", "MY KEY", "v"},
      {"[ A ] trailing words\r\nk=v\r\n", "A", "k", "v"},
      {"[A]\r\n;k=v\r\n", "A", ";k", std::nullopt},
      {"[A]\r\n#k=v\r\n", "A", "#k", std::nullopt},
      {"k=v\r\n[A]\r\n", "A", "k", std::nullopt},
      {"[A]\r\nk=v\r\n", "B", "k", std::nullopt},
      {"[A]\r\nk=v\r\n", "A", "x", std::nullopt},
      {"[A\r\nk=v\r\n", "A", "k", std::nullopt},
      {"[A]\r\nk=v", "A", "k", "v"},
      {"", "A", "k", std::nullopt},
  };
  for (const auto& c : cases) {
    IniFile ini;
    ini.LoadText(c.text);
    // Both calls are needed for the row "k=": the key is there with an empty value, so HasKey is
    // true and the fallback must not be used.
    EXPECT_EQ(ini.HasKey(c.section, c.key), c.value.has_value()) << c.text;
    EXPECT_EQ(ini.ReadString(c.section, c.key, "fallback"), c.value.value_or("fallback")) << c.text;
  }
}

// A missing file counts as a successful load of nothing, as on a first start, while a path that is
// there but cannot be read is an error. Either way the old content goes.
TEST(IniFileTest, LoadReplacesTheContentAndAnUnreadableFileLeavesItEmpty) {
  const test::TempFolder temp("sky_ini_file");
  const auto dir = temp.path();
  IniFile ini;
  ini.LoadText("[A]\r\nk=v\r\n");
  EXPECT_TRUE(ini.Load(dir / "missing.ini"));
  EXPECT_EQ(ini.Text(), "");

  // Filled again so that the empty text below is the work of the failed load, not left over from
  // the one before.
  ini.LoadText("[A]\r\nk=v\r\n");
  std::string error;
  EXPECT_FALSE(ini.Load(dir, &error)) << "a folder is no readable file";
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ini.Text(), "");

  // Written with bare LF line ends, to see that Save turns them into CR LF also on the lines that
  // nobody changed.
  ASSERT_TRUE(WriteFileReplacing(dir / "s.ini", "; mine\n[A]\nk=1\n"));
  ASSERT_TRUE(ini.Load(dir / "s.ini"));
  ini.WriteString("A", "k", "2");
  ASSERT_TRUE(ini.Save(dir / "s.ini"));
  std::string bytes;
  // Read as raw bytes: loading through IniFile would turn the line ends into CR LF and hide what
  // Save really wrote.
  ASSERT_TRUE(ReadWholeFile(dir / "s.ini", bytes));
  EXPECT_EQ(bytes, "; mine\r\n[A]\r\nk=2\r\n");
}

TEST(IniFileTest, KeepsCommentsAndWritesEveryLineEndAsCrLf) {
  IniFile ini;
  ini.LoadText("[A]\r\n; first\r\n; second\r\nx=1\r\n");
  ini.WriteString("A", "x", "2");
  const std::string text = ini.Text();
  EXPECT_NE(text.find("; first\r\n; second\r\nx=2\r\n"), std::string::npos) << text;
  // Each LF must follow exactly one CR. The look two characters back catches CR CR LF, which comes
  // about when a CR is added to a line that still has its own.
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

// Values are plain bytes with no encoding assumed. The byte 0xFF cannot occur in UTF-8, so a step
// that checked or converted the text would change it or refuse it.
TEST(IniFileTest, KeepsCodePageBytesAsTheyAre) {
  IniFile ini;
  ini.LoadText("[A]\r\nname=\xcd\xee\xe2\r\n");
  EXPECT_EQ(ini.ReadString("A", "name", ""), "\xcd\xee\xe2");
  ini.WriteString("A", "other", "\xff");
  EXPECT_EQ(ini.Text(), "[A]\r\nname=\xcd\xee\xe2\r\nother=\xff\r\n");
}

}  // namespace
}  // namespace sky
