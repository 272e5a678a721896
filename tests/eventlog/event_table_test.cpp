#include "eventlog/event_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky {
namespace {

// Writes every notification as one line, so a test can check order and count.
class RecordingObserver : public EventTableObserver {
 public:
  void ShowRowFile(int row) override { log.push_back("show " + std::to_string(row)); }
  void RowAppended(int row, bool inserted) override {
    log.push_back("append " + std::to_string(row) + (inserted ? " new" : " reuse"));
  }
  void TableReset() override { log.push_back("reset"); }
  void UpdateChartForEvent(std::string_view name) override {
    log.push_back("chart " + std::string(name));
  }
  void RebuildChart() override { log.push_back("rebuild"); }
  void ClearSignalView() override { log.push_back("clear"); }
  void PopupChanged() override { log.push_back("popup"); }
  std::vector<std::string> log;
};

std::string Name(int i) { return "5_3_2004_7-12_" + std::to_string(i); }

void AppendEvents(EventTable& table, int count) {
  for (int i = 1; i <= count; ++i) table.AppendEventRow(Name(i), " 0.35", "+");
}

std::vector<std::string> Column(const EventTable& table, EventColumn column) {
  std::vector<std::string> cells;
  for (int row = 1; row <= table.RowCount(); ++row) cells.push_back(table.Cell(row, column));
  return cells;
}

void ExpectEmptyTable(const EventTable& table) {
  EXPECT_EQ(table.EventCount(), 0);
  ASSERT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.Row(1), EventRow{});
  EXPECT_EQ(table.CurrentRow(), 1);
  EXPECT_EQ(table.CountLabel(), " Всего событий: 0");
}

TEST(EventTableTest, StartsAsOneEmptySavedRow) {
  EventTable table;
  ExpectEmptyTable(table);
  EXPECT_TRUE(table.TableSaved());
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));
}

TEST(EventTableTest, FirstAppendFillsRowOneAndShowsItOnceThenRowsAreAdded) {
  EventTable table;
  RecordingObserver observer;
  table.SetObserver(&observer);

  table.AppendEventRow(Name(0), " 0.35", "+");
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"append 1 reuse", "show 1", "chart " + Name(0)}));
  EXPECT_EQ(table.Row(1), (EventRow{"1", Name(0), " 0.35", "+"}));
  EXPECT_FALSE(table.TableSaved());

  observer.log.clear();
  table.AppendEventRow(Name(1), " 12.40", std::nullopt);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"append 2 new", "show 2", "chart " + Name(1)}));
  EXPECT_EQ(table.Row(2), (EventRow{"2", Name(1), " 12.40", ""}));
  EXPECT_EQ(table.EventCount(), 2);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.CurrentRow(), 2);
  EXPECT_EQ(table.CountLabel(), " Всего событий: 2");
}

TEST(EventTableTest, AppendWithoutMarkKeepsColumnThreeOfTheReusedRow) {
  EventTable table;
  table.AppendEventRow(Name(0), " 0.35", "Ошибка при создании файла");
  ASSERT_TRUE(table.DeleteCurrentRow());
  table.AppendEventRow(Name(1), " 0.40", std::nullopt);
  EXPECT_EQ(table.Cell(1, kMarkColumn), "") << "a deleted row must leave nothing behind";
}

struct DeleteCase {
  int events;
  int current;
  std::vector<std::string> numbers;
  std::vector<int> remainingEvents;  // which appended events stay, in order
  int currentAfter;
};

class EventTableDeleteTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(EventTableDeleteTest, RemovesTheCurrentRowAndRenumbersFromThere) {
  const DeleteCase& c = GetParam();
  EventTable table;
  AppendEvents(table, c.events);
  table.SetTableSaved(true);
  RecordingObserver observer;
  table.SetObserver(&observer);
  table.SetCurrentRow(c.current);
  observer.log.clear();

  ASSERT_TRUE(table.DeleteCurrentRow());

  EXPECT_EQ(Column(table, kNumberColumn), c.numbers);
  std::vector<std::string> names;
  for (int i : c.remainingEvents) names.push_back(Name(i));
  EXPECT_EQ(Column(table, kNameColumn), names);
  EXPECT_EQ(table.EventCount(), c.events - 1);
  EXPECT_EQ(table.CurrentRow(), c.currentAfter);
  EXPECT_EQ(table.CountLabel(), " Всего событий: " + std::to_string(c.events - 1));
  EXPECT_FALSE(table.TableSaved());
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"reset", "show " + std::to_string(c.currentAfter)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventTableDeleteTest,
    ::testing::Values(DeleteCase{5, 2, {"1", " 2", " 3", " 4"}, {1, 3, 4, 5}, 2},
                      DeleteCase{3, 1, {" 1", " 2"}, {2, 3}, 1},
                      DeleteCase{3, 3, {"1", "2"}, {1, 2}, 2}, DeleteCase{2, 2, {"1"}, {1}, 1}));

TEST(EventTableTest, DeletingTheOnlyEventLeavesAnEmptySavedTableWithTwoCommands) {
  EventTable table;
  AppendEvents(table, 1);
  table.popupenable();
  RecordingObserver observer;
  table.SetObserver(&observer);

  ASSERT_TRUE(table.DeleteCurrentRow());

  ExpectEmptyTable(table);
  EXPECT_TRUE(table.TableSaved());
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));
  EXPECT_EQ(observer.log, (std::vector<std::string>{"reset", "popup"}));
  EXPECT_FALSE(table.DeleteCurrentRow()) << "an empty table has nothing to delete";
}

TEST(EventTableTest, RenumberedRowsKeepTheirTextWhenLaterRowsAreDeleted) {
  EventTable table;
  AppendEvents(table, 4);
  table.SetCurrentRow(1);
  table.DeleteCurrentRow();  // " 1" " 2" " 3"
  table.SetCurrentRow(3);
  table.DeleteCurrentRow();
  table.AppendEventRow(Name(9), " 1.00", "+");
  EXPECT_EQ(Column(table, kNumberColumn), (std::vector<std::string>{" 1", " 2", "3"}));
}

TEST(EventTableTest, CurrentRowIsClampedAndOnlyAChangeShowsTheFile) {
  EventTable table;
  RecordingObserver observer;
  table.SetObserver(&observer);
  table.SetCurrentRow(5);
  EXPECT_EQ(table.CurrentRow(), 1);
  table.eventtableClick();
  EXPECT_TRUE(observer.log.empty()) << "an empty table shows nothing";

  AppendEvents(table, 3);
  observer.log.clear();
  table.SetCurrentRow(3);
  table.SetCurrentRow(0);
  table.SetCurrentRow(1);
  table.SetCurrentRow(99);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"show 1", "show 3"}));
}

TEST(EventTableTest, PopupEnableOffersTheEventCommandsOnlyWithEvents) {
  EventTable table;
  table.popupdisable();
  EXPECT_EQ(table.Popup(), (PopupState{false, false, false, false, false}));
  table.popupenable();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));

  AppendEvents(table, 1);
  table.popupenable();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, true, true, true}));
  table.DeleteCurrentRow();
  table.popupenable();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));

  AppendEvents(table, 1);
  table.popupenable();
  table.Clear();
  table.popupenable();  // "else unchanged": an empty table does not take the commands away
  EXPECT_EQ(table.Popup(), (PopupState{true, true, true, true, true}));
  table.PopupForEmptyTable();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));
}

TEST(EventTableTest, LoadedRowsDropTheLabelBlankUntilTheNextChange) {
  EventTable table;
  AppendEvents(table, 3);
  table.SetCurrentRow(3);
  table.SetLoadedRows({EventRow{" 1", Name(7), " 0.50", ""}, EventRow{"2", Name(8), " 1.50", ""}});
  EXPECT_EQ(table.EventCount(), 2);
  EXPECT_EQ(table.CurrentRow(), 2) << "the current row stays within the new rows";
  EXPECT_EQ(table.CountLabel(), "Всего событий: 2");
  table.AppendEventRow(Name(9), " 0.10", "+");
  EXPECT_EQ(table.CountLabel(), " Всего событий: 3");
  EXPECT_EQ(table.Cell(3, kNumberColumn), "3");
}

TEST(EventTableTest, ClearReturnsToTheEmptySavedTable) {
  EventTable table;
  AppendEvents(table, 4);
  table.Clear();
  ExpectEmptyTable(table);
  EXPECT_TRUE(table.TableSaved());
  table.AppendEventRow(Name(1), " 0.35", "+");
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.Cell(1, kNumberColumn), "1");
}

}  // namespace
}  // namespace sky
