// report and export end to end on tables they must refuse: the message names what is wrong and
// no file in the folder is added or changed.
#include <gtest/gtest.h>

#include <map>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCli;

std::string Cell(const std::string& text) { return static_cast<char>(text.size()) + text; }

// A table file of one event per name.
std::string TableOf(const std::vector<std::string>& names) {
  std::string image;
  for (int i = 0; i < 4; ++i) image.push_back(static_cast<char>((names.size() >> (8 * i)) & 0xFF));
  int number = 1;
  for (const auto& name : names)
    image += Cell(std::to_string(number++)) + Cell(name) + Cell(" 0.50");
  return image;
}

std::map<std::string, std::string> FolderContents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

TEST(TableCommands, RefusalsNameTheCauseAndChangeNothing) {
  test::TempFolder dir("sky_table_commands");
  {
    std::ofstream(dir.path() / "good.evt", std::ios::binary) << TableOf({"14_12_2026_21-59_0"});
    std::ofstream(dir.path() / "good.csv", std::ios::binary) << "an earlier export";
    std::ofstream(dir.path() / "feb.evt", std::ios::binary)
        << TableOf({"14_12_2026_21-59_0", "31_2_2026_10-0_0"});
  }
  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"report ''", 2, "usage"},
      {"export --csv ''", 2, "no table file"},
      {"report missing.evt", 1, "missing.evt"},
      {"export --csv good.evt", 1, "good.csv exists already"},
      {"export --rmob-dat --out nowhere good.evt", 1, "nowhere"},
      // The event whose start cannot be a date is named, so it can be found in a long table.
      {"export --rmob-dat feb.evt", 1, "event 2 '31_2_2026_10-0_0'"},
  };
  const auto before = FolderContents(dir.path());
  for (const auto& c : cases) {
    const auto r = RunCli(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(FolderContents(dir.path()), before) << c.args;
  }
}

}  // namespace
}  // namespace sky
