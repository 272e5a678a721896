// Where the programs find their data: the working folder's own copy first, then the copy that
// comes with the program beside its folder, as installed and in the build tree.
#include "platform/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/files.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Lays out a working folder and an installed prefix inside one temporary folder, then checks which
// path FindDataFile picks. The folders start empty, so the files a test creates decide which
// candidates exist.
class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work_);
    fs::create_directories(bin_);
    fs::create_directories(shipped_);
  }

  test::TempFolder root_{"data_files"};
  const fs::path work_ = root_ / "work";
  const fs::path bin_ = root_ / "prefix/bin";
  const fs::path shipped_ = root_ / "prefix/share/skyecholog";
};

TEST_F(DataFilesTest, WorkingFolderCopyThenShippedCopyThenBareName) {
  EXPECT_EQ(FindDataFile("ind1.bmp", work_, bin_), fs::path("ind1.bmp"));

  std::ofstream(shipped_ / "ind1.bmp") << "shipped";
  // Paths compare element by element, so the result must be spelled like shipped_, without a
  // "bin/.." left in it.
  EXPECT_EQ(FindDataFile("ind1.bmp", work_, bin_), shipped_ / "ind1.bmp");
  // The shipped copy still exists here, but an empty program folder gives no way to it.
  EXPECT_EQ(FindDataFile("ind1.bmp", work_, fs::path()), fs::path("ind1.bmp"));

  std::ofstream(work_ / "ind1.bmp") << "own";
  EXPECT_EQ(FindDataFile("ind1.bmp", work_, bin_), work_ / "ind1.bmp");
}

TEST_F(DataFilesTest, FolderOfTheNameIsNoFile) {
  // Both candidates exist as folders, so a check for mere existence would wrongly pick one.
  fs::create_directories(work_ / "ind1.bmp");
  fs::create_directories(shipped_ / "ind1.bmp");
  EXPECT_EQ(FindDataFile("ind1.bmp", work_, bin_), fs::path("ind1.bmp"));
}

TEST_F(DataFilesTest, ProgramInTheBuildTreeFindsTheDialPicture) {
  EXPECT_EQ(ExecutableFolder(), fs::canonical("/proc/self/exe").parent_path());
  const fs::path cliFolder = fs::path(SKYECHOLOG_CLI).parent_path();
  // work_ holds no copy, so the picture can only be found through the program's folder.
  const fs::path found = FindDataFile("ind1.bmp", work_, cliFolder);
  ASSERT_TRUE(fs::is_regular_file(found)) << found;
  EXPECT_EQ(test::ReadFileBytes(found),
            test::ReadFileBytes(fs::path(SKYECHOLOG_SOURCE_DIR) / "data/ind1.bmp"));
}

}  // namespace
}  // namespace sky
