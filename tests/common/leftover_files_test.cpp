#include "common/leftover_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "common/folder_lock.h"
#include "common/safe_file.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

TEST(LeftoverFiles, OnlyOurTemporaryNamesAreLeftovers) {
  const std::string save = SaveTemporaryName("t.evt", 0x0123456789abcdefULL);
  EXPECT_EQ(save, "t.evt.skyecholog-save-0123456789abcdef");
  EXPECT_EQ(EventPartName(42), ".skyecholog-event-42.part");
  const struct {
    std::string name;
    bool saveOfTable;
    bool eventPart;
  } cases[] = {
      {save, true, false},
      {"t.evt.skyecholog-save-0123456789abcdeF", false, false},
      {"t.evt.skyecholog-save-0123456789abcde", false, false},
      {"x" + save, false, false},
      {"t.evt.tmp123456", false, false},
      {"t.evt", false, false},
      {".skyecholog-event-42.part", false, true},
      {".skyecholog-event-.part", false, false},
      {".skyecholog-event-4x2.part", false, false},
      {".skyecholog-event-42.part.wav", false, false},
      {"5_3_2004_7-9_0.wav", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSaveTemporaryOf(c.name, "t.evt"), c.saveOfTable) << c.name;
    EXPECT_EQ(IsEventPartName(c.name), c.eventPart) << c.name;
  }
}

// Only unlocked regular files of our names go: a file a live writer holds, a link of such a name
// (its target stays too), a folder of such a name and every other file stay.
TEST(LeftoverFiles, RemovalTakesOnlyUnlockedRegularFilesOfOurNames) {
  test::TempFolder dir("sky_leftovers");
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  ASSERT_TRUE(WriteFileReplacing(outside / "precious", "keep"));
  const std::string stale = EventPartName(1), held = EventPartName(2), link = EventPartName(3),
                    folder = EventPartName(4);
  for (const auto& name : {stale, held, std::string("5_3_2004_7-9_0.wav"),
                           std::string(".skyecholog-event-5.partial")}) {
    ASSERT_TRUE(WriteFileReplacing(dir / name, "bytes")) << name;
  }
  fs::create_symlink(outside / "precious", dir / link);
  fs::create_directories(dir / folder);
  const int fd = ::open((dir / held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  EXPECT_EQ(RemoveUnlockedLeftovers(dir.path(), IsEventPartName), 1);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{held, link, folder, "5_3_2004_7-9_0.wav",
                                         ".skyecholog-event-5.partial", "outside"}));
  EXPECT_TRUE(fs::exists(outside / "precious"));
  ::close(fd);
  EXPECT_EQ(RemoveUnlockedLeftovers(dir.path(), IsEventPartName), 1) << "released: now stale";
}

TEST(LeftoverFiles, AFolderLockHasOneHolderAtATime) {
  test::TempFolder dir("sky_folder_lock");
  std::unique_ptr<FolderLock> first, second;
  ASSERT_EQ(FolderLock::TryTake(dir.path(), first), FolderLock::Outcome::kTaken);
  EXPECT_EQ(FolderLock::TryTake(dir.path(), second), FolderLock::Outcome::kHeldElsewhere);
  EXPECT_EQ(second, nullptr);
  first.reset();
  EXPECT_EQ(FolderLock::TryTake(dir.path(), second), FolderLock::Outcome::kTaken);
  std::string error;
  EXPECT_EQ(FolderLock::TryTake(dir / "missing", first, &error), FolderLock::Outcome::kFailed);
  EXPECT_NE(error.find("missing"), std::string::npos);
}

// A program started while the lock is held (the mixer from the dial's button, say) must not keep
// it once its holder lets go: the next recording would be refused for as long as that program
// runs.
TEST(LeftoverFiles, AFolderLockIsNotHandedToAChildProcess) {
  test::TempFolder dir("sky_folder_lock_child");
  std::unique_ptr<FolderLock> held;
  ASSERT_EQ(FolderLock::TryTake(dir.path(), held), FolderLock::Outcome::kTaken);
  test::ChildProcess child("sleep", {"60"}, dir.path(), {});
  ASSERT_TRUE(child.Started());
  held.reset();
  std::unique_ptr<FolderLock> again;
  EXPECT_EQ(FolderLock::TryTake(dir.path(), again), FolderLock::Outcome::kTaken);
  child.Signal(SIGKILL);
  child.Wait();
}

}  // namespace
}  // namespace sky
