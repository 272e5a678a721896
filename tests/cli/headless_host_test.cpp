#include "cli/headless_host.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/clock.h"

namespace sky {
namespace {

TEST(HeadlessHost, StatusLineAndMetricsEachKeepTheHighestLevelSinceTheyLastAsked) {
  const SystemClock clock;
  HeadlessHost host(clock, [] { return std::filesystem::path(); });
  // One block's updates: the burst, then the hand falling back.
  for (const uint32_t level : {0u, 102u, 60u, 12u}) host.ShowLevel(level);
  EXPECT_EQ(host.Level(), 102u);
  // Nothing higher since: the latest reading stands.
  EXPECT_EQ(host.Level(), 12u);
  host.ShowLevel(7);
  EXPECT_EQ(host.Level(), 7u);
  // The status line's reads take nothing from the metrics' peak.
  EXPECT_EQ(host.TakePeakLevel(), 102u);
  EXPECT_EQ(host.TakePeakLevel(), 0u);
}

}  // namespace
}  // namespace sky
