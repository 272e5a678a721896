#include "eventlog/audio_folder_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// What counts as an event's audio file is decided in one place for the marks and the export.
TEST(AudioFolderFilesTest, OnlyRegularFilesOfTheEventsNameCount) {
  test::TempFolder dir("sky_audio_folder");
  const fs::path folder = dir.path() / "obs";
  fs::create_directory(folder);
  std::ofstream(folder / "1_1_2026_0-0_0.wav") << "x";
  std::ofstream(folder / "target.bin") << "x";
  fs::create_symlink(folder / "target.bin", folder / "1_1_2026_0-0_1.wav");
  fs::create_symlink(folder / "gone.bin", folder / "1_1_2026_0-0_2.wav");
  fs::create_directory(folder / "1_1_2026_0-0_3.wav");
  std::ofstream(folder / "1_1_2026_0-0_4.WAV") << "x";
  std::ofstream(folder / "1_1_2026_0-0_5") << "x";

  const AudioFolderFiles files(folder);
  struct Case {
    const char* event;
    bool present;
  };
  const Case cases[] = {
      {"1_1_2026_0-0_0", true},   // a plain file
      {"1_1_2026_0-0_1", true},   // a link to a file
      {"1_1_2026_0-0_2", false},  // a dangling link
      {"1_1_2026_0-0_3", false},  // a folder
#ifdef _WIN32
      {"1_1_2026_0-0_4", true},  // names compare without regard to case, as Windows does
#else
      {"1_1_2026_0-0_4", false},  // another file on a file system that minds case
#endif
      {"1_1_2026_0-0_5", false},  // no extension
      {"1_1_2026_0-0_6", false},  // nothing
  };
  EXPECT_FALSE(files.Empty());
  for (const Case& c : cases) EXPECT_EQ(files.HasAudioFile(c.event), c.present) << c.event;

  const AudioFolderFiles none(dir.path() / "missing");
  EXPECT_TRUE(none.Empty());
  EXPECT_FALSE(none.HasAudioFile("1_1_2026_0-0_0"));
}

}  // namespace
}  // namespace sky
