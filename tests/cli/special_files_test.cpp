// Every file the headless commands read whole must be a regular file: a FIFO would block them for
// ever and a device such as /dev/zero would be read until memory runs out. Each such input is
// refused with a message naming it, within seconds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Like RunCli, but a command that hangs is killed after a while and shows as status 137.
test::ProcessResult RunCliWithin(const fs::path& dir, const std::string& args) {
  return test::RunProcess("/bin/sh", {"-c", "exec timeout -s KILL 20 '" SKYECHOLOG_CLI "' " + args},
                          dir);
}

TEST(SpecialFiles, AreRefusedByNameInPlaceOfTablesStationFilesAndViewedFiles) {
  test::TempFolder dir("sky_special_files");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  // A table with one event, for the commands whose special file is not the table.
  std::ofstream(dir.path() / "t.evt", std::ios::binary)
      << std::string("\1\0\0\0", 4) + "\1" + "1" + "\x12" + "14_12_2026_21-59_0" + "\5 0.50";
  const char* commands[] = {
      "report {}",
      "export --csv {}",
      "export --csv --out . --station {} t.evt",
      "view {} --mode oscillogram --png out.png",
      "view {} --mode spectrogram --png out.png",
  };
  for (const char* special : {"fifo", "zero", "/dev/zero"}) {
    for (std::string args : commands) {
      args.replace(args.find("{}"), 2, special);
      const auto r = RunCliWithin(dir.path(), args);
      EXPECT_NE(r.status, 0) << args;
      EXPECT_NE(r.status, 137) << args << " hung";
      // Named once, as given; the reason follows the message of its command.
      EXPECT_NE(r.err.find(std::string(special) + ": "), std::string::npos)
          << args << ": " << r.err;
      EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << args << ": " << r.err;
      EXPECT_FALSE(fs::exists(dir.path() / "out.png")) << args;
      EXPECT_FALSE(fs::exists(dir.path() / "t.csv")) << args;
    }
  }
}

TEST(SpecialFiles, ASettingsFileThatIsNoRegularFileIsNotReadAndTheUserIsTold) {
  test::TempFolder dir("sky_special_settings");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  test::WriteWav8(dir.path() / "in.wav", 11025, std::vector<uint8_t>(11025 * 2, 128));
  for (const char* special : {"fifo", "zero"}) {
    const std::string args = std::string("record --input in.wav --table t.evt --settings ") +
                             special + " --start-time 2026-12-14T21:59:00Z";
    const auto r = RunCliWithin(dir.path(), args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_NE(r.err.find(std::string(special) + ": not a regular file; every setting takes its "
                                                "default"),
              std::string::npos)
        << args << ": " << r.err;
  }
}

}  // namespace
}  // namespace sky
