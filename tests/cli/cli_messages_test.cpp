// What the headless commands say about their arguments and files: an option given twice is
// refused rather than decided silently by its last value, a file is named once and by a path
// without "." or ".." steps, an event without a number is named by its row, and a sound server
// out of reach is said in the program's own words, not in the sound library's raw line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/burst_generator.h"
#include "support/files.h"
#include "support/process.h"
#include "support/table_bytes.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(CliMessages, RepeatedOptionsFilesNamedOnceNormalPathsAndUnnumberedRows) {
  test::TempFolder dir("sky_cli_messages");
  const fs::path root = fs::canonical(dir.path());
  fs::create_directories(root / "cli");
  fs::create_directories(root / "s1");
  test::WriteWav8(root / "cli" / "in.wav", 11025,
                  GenerateBursts(11025, 4 * 11025, {{11025 + 100, 3000, 60, 1000}}));
  test::WriteFileBytes(
      root / "s1" / "bad.evt",
      test::TableFileBytes({{"1", "14_12_2026_21-59_0", " 0.50"}, {"2", "bad_x", " 0.50"}}));
  // A row whose number cell is empty, as a table edited elsewhere may have.
  test::WriteFileBytes(root / "cli" / "nonumber.evt",
                       test::TableFileBytes({{"1", "14_12_2026_21-59_0", " 0.50"},
                                             {"", "31_2_2026_10-0_0", " 0.50"}}));
  const std::string record =
      "record --input in.wav --auto-level off --trigger-level 20 --filter none "
      "--start-time 2026-12-14T21:59:00Z";
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> said;    // each in standard error
    std::vector<std::string> unsaid;  // none of them in standard error
    std::string once;                 // in standard error exactly once, when given
  };
  const std::vector<Case> cases = {
      {record + " --table a.evt --start-time 2026-12-15T00:00:00Z",
       2,
       {"option --start-time given twice"},
       {},
       ""},
      {record + " --table a.evt --realtime --realtime",
       2,
       {"option --realtime given twice"},
       {},
       ""},
      {record + " --table a.evt --input in.wav", 2, {"option --input given twice"}, {}, ""},
      {"export --csv --csv nonumber.evt", 2, {"option --csv given twice"}, {}, ""},
      {"export --csv --out . --out .. nonumber.evt", 2, {"option --out given twice"}, {}, ""},
      {"view in.wav --mode oscillogram --png a.png --png b.png",
       2,
       {"option --png given twice"},
       {},
       ""},
      {"record --input missing.wav --table a.evt",
       1,
       {"missing.wav: No such file or directory"},
       {"System error"},
       "missing.wav"},
      {"report ../s1/missing.evt",
       1,
       {"../s1/missing.evt: ", "(No such file or directory)"},
       {"/../"},
       "missing.evt"},
      {"report ../s1/bad.evt",
       1,
       {"the report " + (root / "s1" / "bad.rep").string()},
       {"/../"},
       ""},
      {record + " --table ../s1/new.evt",
       0,
       {"in " + (root / "s1" / "new.evt").string()},
       {"/../"},
       ""},
      {"export --rmob-dat nonumber.evt", 1, {"(row 2 '31_2_2026_10-0_0')"}, {"(event )"}, ""},
  };
  for (const Case& c : cases) {
    const auto r = test::RunCli(root / "cli", c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    for (const std::string& part : c.said) {
      EXPECT_NE(r.err.find(part), std::string::npos) << c.args << ": " << r.err;
    }
    for (const std::string& part : c.unsaid) {
      EXPECT_EQ(r.err.find(part), std::string::npos) << c.args << ": " << r.err;
    }
    if (!c.once.empty()) {
      EXPECT_EQ(Occurrences(r.err, c.once), 1u) << c.args << ": " << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(root / "cli" / "a.evt"));
  EXPECT_TRUE(fs::exists(root / "s1" / "new.evt"));
}

// No sound server at the address given: the commands that need one say so in their own line.
TEST(CliMessages, ASoundServerOutOfReachIsSaidWithoutTheSoundLibrarysRawLine) {
  test::TempFolder dir("sky_cli_no_server");
  const std::string noServer = "exec env PULSE_SERVER=unix:" + (dir.path() / "no-server").string() +
                               " '" SKYECHOLOG_CLI "' ";
  struct Case {
    std::string args;
    std::string said;
  };
  const Case cases[] = {
      {"record --input default --table t.evt --duration 1",
       "Ошибка при обращении к устройству записи звука! (there is no sound input: no sound "
       "server could be reached)"},
      {"devices", "no sound input found: no sound server could be reached"},
  };
  for (const Case& c : cases) {
    const auto r = test::RunProcess("/bin/sh", {"-c", noServer + c.args}, dir.path());
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.find("PulseAudioService"), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.find("pa_context"), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "t.evt"));
}

}  // namespace
}  // namespace sky
