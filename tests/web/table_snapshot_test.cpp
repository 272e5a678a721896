// The table's snapshots: each new event is seen by the next snapshot while those handed out
// before stay as they were, and any other change is taken in whole.
#include <gtest/gtest.h>

#include "eventlog/echo_log.h"
#include "support/files.h"
#include "web/echo_measures.h"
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

// The tone detector's measurement of an event comes just before its row and is in the same
// snapshot as the row; it stays with the row through later changes of the table.
TEST(SnapshotFeed, MeasurementsComeWithTheirRows) {
  test::WebFixture f;
  const EchoMeasure measured{"underdense", 14.5, -3.25};
  f.feed->Measured("25_12_2026_9-1_0", measured);
  EXPECT_TRUE(f.feed->Current()->empty()) << "a row was published before it came";
  f.AddEvent("25_12_2026_9-1_0", false);
  const auto withRow = f.feed->Current();
  ASSERT_EQ(withRow->size(), 1u);
  EXPECT_EQ((*withRow)[0].echo, measured);
  // A measurement whose row did not follow it goes to no other row.
  f.feed->Measured("25_12_2026_9-2_0", {"overdense", 30, 1});
  f.AddEvent("25_12_2026_9-3_0", false);
  EXPECT_FALSE((*f.feed->Current())[1].echo);
  f.AddEvent("25_12_2026_9-2_0", false);
  EXPECT_FALSE((*f.feed->Current())[2].echo);
  // A change taken whole keeps the measurements of the rows that stay.
  f.log.Table().SetCurrentRow(2);
  ASSERT_TRUE(f.log.Table().DeleteCurrentRow());
  f.log.MarkAudioFiles();
  const auto after = f.feed->Current();
  ASSERT_EQ(after->size(), 2u);
  EXPECT_EQ((*after)[0].echo, measured);
  EXPECT_FALSE((*after)[1].echo);
}

// A table recorded with the tone detector before: its events' measurements come from the echoes
// file beside it, the rejected interference and malformed lines not.
TEST(SnapshotFeed, ALoadedTableHasTheMeasurementsOfItsEchoesFile) {
  test::WebFixture f;
  f.AddEvent("25_12_2026_9-1_0", false);
  f.AddEvent("25_12_2026_9-1_1", false);
  f.AddEvent("25_12_2026_9-1_2", false);
  const std::filesystem::path table = f.log.Identity().TablePath();
  test::WriteFileBytes(
      EchoFilePath(table),
      std::string(kEchoFileHeader) +
          "\n"
          "25_12_2026_9-1_0,2026-12-25T09:01:03.250Z,0.410,17.2,-6.4,underdense,1\r\n"
          ",2026-12-25T09:01:04.000Z,0.020,25.0,0.0,lightning,0\n"
          "25_12_2026_9-1_1,2026-12-25T09:01:05.000Z,0.4,9.9,1.0,meteor,1\n"
          "25_12_2026_9-1_2,2026-12-25T09:01:20.500Z,4.800,31.0,2.5,overdense,1");
  EchoMeasures measures;
  std::string error;
  ASSERT_TRUE(ReadEchoMeasures(table, measures, &error)) << error;
  EXPECT_EQ(measures.size(), 2u);
  SnapshotFeed feed(f.log, std::move(measures));
  const auto s = feed.Current();
  ASSERT_EQ(s->size(), 3u);
  EXPECT_EQ((*s)[0].echo, (EchoMeasure{"underdense", 17.2, -6.4}));
  EXPECT_FALSE((*s)[1].echo);
  EXPECT_EQ((*s)[2].echo, (EchoMeasure{"overdense", 31.0, 2.5}));
  // Without a file there is nothing to read, and that is no error.
  std::filesystem::remove(EchoFilePath(table));
  EXPECT_TRUE(ReadEchoMeasures(table, measures, &error));
  EXPECT_TRUE(measures.empty());
}

}  // namespace
}  // namespace sky
