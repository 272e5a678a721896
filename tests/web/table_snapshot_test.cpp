// The table's snapshots: each new event is seen by the next snapshot while those handed out
// before stay as they were, and any other change is taken in whole.
#include <gtest/gtest.h>

#include "web/web_fixture.h"

namespace sky {
namespace {

std::vector<std::string> Names(const TableSnapshot& s) {
  std::vector<std::string> names;
  for (size_t i = 0; i < s.size(); ++i) names.push_back(s[i].name);
  return names;
}

std::vector<std::string> TableNames(const EventTable& table) {
  std::vector<std::string> names;
  for (int row = 1; row <= table.RowCount(); ++row) {
    names.emplace_back(table.Cell(row, kNameColumn));
  }
  return names;
}

TEST(SnapshotFeed, AppendsLeaveEarlierSnapshotsAlone) {
  test::WebFixture f;
  const auto empty = f.feed->Current();
  EXPECT_EQ(empty->size(), 0u);
  std::vector<std::shared_ptr<const TableSnapshot>> taken;
  // Across several blocks, with a snapshot kept after every event.
  const int events = static_cast<int>(TableSnapshot::kBlockRows) * 2 + 3;
  for (int i = 0; i < events; ++i) {
    f.log.Table().AppendEventRow("25_12_2026_9-1_" + std::to_string(i), " 0.50", std::nullopt);
    taken.push_back(f.feed->Current());
  }
  for (int i = 0; i < events; ++i) {
    ASSERT_EQ(taken[i]->size(), static_cast<size_t>(i + 1));
    EXPECT_EQ((*taken[i])[i].name, "25_12_2026_9-1_" + std::to_string(i));
    EXPECT_EQ((*taken[i])[i].number, std::to_string(i + 1));
    if (i > 0) {
      EXPECT_GT(taken[i]->version, taken[i - 1]->version);
    }
  }
  EXPECT_EQ(Names(*f.feed->Current()), TableNames(f.log.Table()));
  EXPECT_EQ(f.feed->Current()->audioFolder, f.log.Identity().AudioFolder);
  EXPECT_EQ(f.feed->Current()->Find("25_12_2026_9-1_7"), 7u);
  EXPECT_FALSE(f.feed->Current()->Find("25_12_2026_9-1_99999"));
}

TEST(SnapshotFeed, OtherChangesAreTakenWhole) {
  test::WebFixture f;
  f.AddEvent("25_12_2026_9-1_0", false);
  f.AddEvent("25_12_2026_9-1_1", false);
  const auto before = f.feed->Current();
  f.log.Table().SetCurrentRow(1);
  ASSERT_TRUE(f.log.Table().DeleteCurrentRow());
  EXPECT_EQ(Names(*f.feed->Current()), TableNames(f.log.Table()));
  EXPECT_EQ(before->size(), 2u);
  f.log.Table().SetAudioMarks([](const EventRowView&) { return std::string(kFileSavedMark); });
  EXPECT_EQ((*f.feed->Current())[0].mark, kFileSavedMark);
  EventRows loaded;
  loaded.Append(EventRow{"1", "1_1_2027_0-0_0", " 1.00", "+"});
  f.log.Table().SetLoadedRows(std::move(loaded));
  EXPECT_EQ(Names(*f.feed->Current()), std::vector<std::string>{"1_1_2027_0-0_0"});
  f.log.Table().Clear();
  EXPECT_EQ(f.feed->Current()->size(), 0u);
}

}  // namespace
}  // namespace sky
