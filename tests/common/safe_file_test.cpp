/*
 * Exercises the helpers that replace, append to and read whole files, against real files in a
 * temporary folder of each test's own. The tests set up a target, call a helper, then look at the
 * target again, because a refusal must leave it as it was and give a reason that names it.
 * Counting the folder's entries shows whether a temporary file was left behind. What a run can
 * prove depends on its user: some cases need root to make devices or change owners, and one is
 * skipped for root.
 */
#include "common/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  // temp_ must stay declared before dir_: members are initialised in declaration order, and dir_
  // takes its value from temp_.
  test::TempFolder temp_{"sky_safe_file"};
  const fs::path dir_ = temp_.path();
};

TEST_F(SafeFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
  const auto file = dir_ / "t.evt";
  ASSERT_TRUE(WriteFileReplacing(file, "first"));
  // The explicit length of 7 carries the NUL and the four letters after it; a plain literal would
  // stop at "se".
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
  // Taking write permission from the folder alone stops new entries in it. The replacement must
  // then fail, not fall back to overwriting t.evt in place, which could lose the old bytes.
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
  // A rename onto the link's own path would have turned link.evt into a regular file and left
  // t.evt holding "first".
  EXPECT_TRUE(fs::is_symlink(link));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "second");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Protection is the file's own: a file nobody may write, a node that is no file, a file with a
// second name all stay exactly as they were, for root too (which access(2) lets write anything).
TEST_F(SafeFileTest, ProtectedAndSpecialTargetsAreRefusedAndLeftAsTheyWere) {
  const fs::path fifo = dir_ / "fifo.prom", node = dir_ / "null.rep", folder = dir_ / "dir.ini";
  const fs::path linked = dir_ / "linked.evt", second = dir_ / "second-name.evt";
  const fs::path locked = dir_ / "locked.evt", toNode = dir_ / "to-node.rep";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(folder);
  ASSERT_TRUE(WriteFileReplacing(linked, "old"));
  fs::create_hard_link(linked, second);
  ASSERT_TRUE(WriteFileReplacing(locked, "old"));
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A device node of this test's own, like /dev/null (only root may make one).
  const bool haveNode = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (haveNode) fs::create_symlink(node, toNode);
  const struct {
    fs::path path;
    // A fragment of the reason, not all of it: for to-node.rep, the closing parenthesis after
    // null.rep shows that the text names the link's target as well.
    const char* message;
    bool needsNode;
  } cases[] = {
      {fifo, "fifo.prom: not a regular file (a FIFO)", false},
      {folder, "dir.ini: not a regular file (a folder)", false},
      {node, "null.rep: not a regular file (a device)", true},
      {toNode, "null.rep): not a regular file (a device)", true},
      {locked, "locked.evt: write-protected (mode 0444)", false},
      {linked, "linked.evt: has 2 hard links", false},
      {second, "second-name.evt: has 2 hard links", false},
  };
  for (const auto& c : cases) {
    if (c.needsNode && !haveNode) continue;
    // symlink_status looks at the entry itself, so for to-node.rep it would show the link being
    // replaced, where status would look through to the device.
    const auto before = fs::symlink_status(c.path);
    std::string error, checked;
    EXPECT_FALSE(MayReplaceFile(c.path, &checked)) << c.path;
    EXPECT_NE(checked.find(c.message), std::string::npos) << c.path << ": " << checked;
    EXPECT_FALSE(WriteFileReplacing(c.path, "new", &error)) << c.path;
    EXPECT_EQ(error, checked) << c.path;
    const auto after = fs::symlink_status(c.path);
    EXPECT_EQ(after.type(), before.type()) << c.path;
    EXPECT_EQ(after.permissions(), before.permissions()) << c.path;
  }
  if (!haveNode) std::printf("(device node cases left out: mknod needs root)\n");
  for (const fs::path& kept : {linked, second, locked}) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(kept, bytes));
    EXPECT_EQ(bytes, "old") << kept;
  }
  EXPECT_EQ(fs::hard_link_count(linked), 2u);
  // Five entries are made without root: the FIFO, the folder, the two names of one file and the
  // locked file. The device and the link to it bring them to seven.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), haveNode ? 7 : 5)
      << "no temporary file is left";
}

// A file of another user that this one may write: root keeps its owner and group; anyone else
// could only give it a new owner by replacing it, and is refused.
TEST_F(SafeFileTest, ReplacingKeepsTheOwnerOrRefusesWhenItCannot) {
  const auto file = dir_ / "shared.evt";
  ASSERT_TRUE(WriteFileReplacing(file, "old"));
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
  if (::geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  const uid_t other = 65534;
  const gid_t otherGroup = 65533;
  ASSERT_EQ(::chown(file.c_str(), other, otherGroup), 0);
  // The replacement is a new file made by root, so the old owner, group and mode have to be
  // carried over to it.
  ASSERT_TRUE(WriteFileReplacing(file, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, other);
  EXPECT_EQ(info.st_gid, otherGroup);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "new");
}

// What the issue was found with: an unprivileged user in a folder all may write, where the rename
// alone would have replaced the files that user may not write. Run as root, the test drops to
// another user in a child process.
TEST_F(SafeFileTest, AnUnprivilegedUserCannotReplaceWhatOnlyTheFolderLetsItWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing to another user needs root";
  // With write and search permission for everyone and no sticky bit, the folder lets any user
  // rename over any file in it, so the refusals below must come from checks on the files
  // themselves.
  fs::permissions(dir_, fs::perms::all);
  const fs::path readable = dir_ / "readable.evt", shared = dir_ / "shared.evt";
  ASSERT_TRUE(WriteFileReplacing(readable, "old"));
  ASSERT_TRUE(WriteFileReplacing(shared, "old"));
  fs::permissions(readable, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  // 0777 without the three execute bits is 0666: the other user may write this file, so only its
  // owner can be the reason to refuse it.
  fs::permissions(shared, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                              ~fs::perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The group is dropped before the user, because setgid needs the privilege that setuid gives up.
  // The child leaves through _exit, so it neither runs the destructors of its copied objects nor
  // carries on with the test run.
  if (child == 0) {
    // Exit codes: which expectation failed.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    // A folder above the temporary one may be closed to that user; code 9 then becomes a skip in
    // the parent process instead of a failure.
    if (::access(dir_.c_str(), W_OK | X_OK) != 0) ::_exit(9);
    std::string error;
    if (WriteFileReplacing(readable, "new", &error)) ::_exit(11);
    if (error.find("readable.evt: Permission denied") == std::string::npos) ::_exit(12);
    if (WriteFileReplacing(shared, "new", &error)) ::_exit(13);
    if (error.find("shared.evt: belongs to another user (uid 0)") == std::string::npos) ::_exit(14);
    // The control case: a new file must succeed, or the refusals above could come from a user who
    // can write nothing here at all.
    if (!WriteFileReplacing(dir_ / "own.evt", "mine")) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 9) {
    GTEST_SKIP() << "another user cannot reach " << dir_;
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const fs::path& kept : {readable, shared}) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(kept, bytes));
    EXPECT_EQ(bytes, "old") << kept;
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u) << kept;
  }
}

// Opening a FIFO for writing normally blocks while it has no reader, so an append that did so
// would hang this test rather than fail it.
TEST_F(SafeFileTest, AppendsRefuseProtectedAndSpecialFilesWithoutWaitingForAReader) {
  const fs::path fifo = dir_ / "Skyecholog.hst", locked = dir_ / "locked.hst";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_TRUE(AppendToFile(locked, "a\r\n"));
  fs::permissions(locked, fs::perms::owner_read);
  std::string error;
  EXPECT_FALSE(AppendToFile(fifo, "line\r\n", &error));
  EXPECT_NE(error.find("Skyecholog.hst: not a regular file (a FIFO)"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(AppendToFile(locked, "b\r\n", &error));
  EXPECT_NE(error.find("locked.hst: write-protected (mode 0400)"), std::string::npos) << error;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(locked, bytes));
  EXPECT_EQ(bytes, "a\r\n");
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
  // The limit is inclusive: the ten-byte file is refused at 9 and read at 10. The FIFO has no
  // writer and /dev/zero never ends, so reading either could wait or run forever.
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
  // Both line endings come from the caller; the helper adds none and translates none.
  EXPECT_EQ(bytes, "a\r\nb\r\n");
}

}  // namespace
}  // namespace sky
