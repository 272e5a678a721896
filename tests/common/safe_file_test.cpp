#include "common/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  test::TempFolder temp_{"sky_safe_file"};
  const fs::path dir_ = temp_.path();
};

TEST_F(SafeFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
  const auto file = dir_ / "t.evt";
  ASSERT_TRUE(WriteFileReplacing(file, "first"));
  ASSERT_TRUE(WriteFileReplacing(file, std::string("se\0cond", 7)));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, std::string("se\0cond", 7));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SafeFileTest, FailedWriteKeepsTheOldFileAndGivesTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  const auto file = dir_ / "t.evt";
  ASSERT_TRUE(WriteFileReplacing(file, "good"));
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(file, "bad", &error));
  EXPECT_NE(error.find("t.evt"), std::string::npos);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "good");
}

TEST_F(SafeFileTest, WriteIntoMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(dir_ / "no" / "t.evt", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SafeFileTest, FullDiskIsAFailedWrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  // /dev/full accepts open and refuses every write, like a full disk.
  std::string error;
  EXPECT_FALSE(AppendToFile("/dev/full", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SafeFileTest, ReplacingKeepsPermissionsAndFollowsALink) {
  const auto file = dir_ / "t.evt";
  ASSERT_TRUE(WriteFileReplacing(file, "first"));
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto link = dir_ / "link.evt";
  fs::create_symlink(file, link);
  ASSERT_TRUE(WriteFileReplacing(link, "second"));
  EXPECT_TRUE(fs::is_symlink(link));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "second");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SafeFileTest, ReadingAFolderFailsWithoutThrowing) {
  std::string bytes, error;
  EXPECT_FALSE(ReadWholeFile(dir_, bytes, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadWholeFile(dir_ / "missing", bytes, &error));
}

TEST_F(SafeFileTest, WholeFileReadsTakeOnlyRegularFilesWithinTheirLimit) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  ASSERT_TRUE(WriteFileReplacing(dir_ / "ten", "0123456789"));
  const struct {
    fs::path path;
    uint64_t limit;
    bool read;
    std::string message;
  } cases[] = {
      {dir_ / "fifo", kMaxWholeFileBytes, false, "fifo: not a regular file"},
      {dir_ / "zero", kMaxWholeFileBytes, false, "zero: not a regular file"},
      {"/dev/zero", kMaxWholeFileBytes, false, "/dev/zero: not a regular file"},
      {dir_ / "ten", 9, false, "ten: larger than 9 bytes"},
      {dir_ / "ten", 10, true, ""},
  };
  for (const auto& c : cases) {
    std::string bytes, error;
    EXPECT_EQ(ReadWholeFile(c.path, bytes, &error, c.limit), c.read) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    if (c.read) {
      EXPECT_EQ(bytes, "0123456789");
    }
  }
}

TEST_F(SafeFileTest, AppendCreatesThenAppends) {
  const auto file = dir_ / "h.hst";
  ASSERT_TRUE(AppendToFile(file, "a\r\n"));
  ASSERT_TRUE(AppendToFile(file, "b\r\n"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "a\r\nb\r\n");
}

}  // namespace
}  // namespace sky
