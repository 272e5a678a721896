// The disk guard: files only while the file system keeps its minimum free, one report each time
// saving stops or starts again.
#include "recording/disk_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace sky {
namespace {

class SetFreeSpace final : public FreeSpaceSource {
 public:
  std::optional<uint64_t> free;
  std::optional<uint64_t> FreeBytes(const std::filesystem::path&) const override { return free; }
};

TEST(DiskGuard, HoldsFilesBackBelowTheMinimumAndSaysSoOnceEachWay) {
  SetFreeSpace space;
  std::vector<std::pair<bool, uint64_t>> reports;
  DiskGuard guard(space, 1000,
                  [&](bool saving, uint64_t free) { reports.emplace_back(saving, free); });
  const struct {
    std::optional<uint64_t> free;
    bool allowed;
  } steps[] = {
      {5000, true}, {1000, true},                        // exactly the minimum is enough
      {999, false}, {10, false},  {std::nullopt, true},  // unknown: the write decides
      {20, false},  {1500, true}, {2000, true},
  };
  for (const auto& step : steps) {
    space.free = step.free;
    EXPECT_EQ(guard.AllowsFile("/any"), step.allowed) << (step.free ? *step.free : 0);
  }
  const std::vector<std::pair<bool, uint64_t>> expected = {{false, 999}, {true, 1500}};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(guard.LastFreeBytes(), 2000u);
  EXPECT_TRUE(guard.Saving());
}

}  // namespace
}  // namespace sky
