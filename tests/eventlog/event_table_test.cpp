/*
 * Drives an EventTable through appends, deletions, loads, clears, row selection and popup
 * commands, then checks its cells, its flags and the notices it sends. RecordingListener turns the
 * notices into text lines, so a test compares one expected list and thereby checks order, count
 * and content at once. The parameterized tests prepare the table before adding the listener, which
 * keeps set-up noise out of the log. Rows are counted from 1 throughout, in calls and in notices
 * alike. At the end MirrorListener rebuilds the rows from notices during random changes, which
 * shows that the notices are complete enough for a grid to rely on.
 */
#include "eventlog/event_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sky {
namespace {

// Writes every notice as one line, so a test can check order and count.
class RecordingListener : public EventTableListener {
 public:
  void TableAboutToChange(const TableChange& change) override {
    log.push_back("before " + Describe(change));
  }
  // Inserts, removals and resets are expected as a before/after pair, while rewritten cells are
  // expected with the after notice alone.
  void TableChanged(const TableChange& change) override {
    log.push_back("after " + Describe(change));
  }
  void CurrentRowChosen(int row) override { log.push_back("show " + std::to_string(row)); }
  // Each command has a fixed place and shows a dash when it is off, so an empty table with its two
  // commands logs "popup NL---" and a full menu logs "popup NLSDR".
  void CommandsChanged(const PopupState& c) override {
    log.push_back(std::string("popup ") + (c.DelAllEvent ? "N" : "-") + (c.Loadfile ? "L" : "-") +
                  (c.SaveFile ? "S" : "-") + (c.DelEvent ? "D" : "-") + (c.Report ? "R" : "-"));
  }

  // Static so that MirrorListener can name a change in its failure messages too. Removing row 2
  // gives "remove 2 +1"; renumbering rows 2 to 4 gives "cells 2 +3 col 0".
  static std::string Describe(const TableChange& c) {
    const std::string rows = std::to_string(c.first) + " +" + std::to_string(c.count);
    switch (c.kind) {
      case TableChangeKind::kRowsInserted:
        return "insert " + rows;
      case TableChangeKind::kRowsRemoved:
        return "remove " + rows;
      case TableChangeKind::kCellChanged:
        return "cells " + rows + " col " + std::to_string(c.column);
      case TableChangeKind::kReset:
        return "reset";
    }
    // Reached just for a kind outside the switch. Keeping it out of a default label lets a
    // compiler warn when a new kind is added but not handled above.
    return "?";
  }

  // Public so that a test can clear it after its own set-up and compare what follows.
  std::vector<std::string> log;
};

// Different numbers give different names, so a name still tells which appended event a row holds
// after the number column has been rewritten.
std::string Name(int i) { return "5_3_2004_7-12_" + std::to_string(i); }

// Counts from 1, so event i starts out in row i when the table was empty. Afterwards the last
// appended row is current and the table counts as unsaved.
void AppendEvents(EventTable& table, int count) {
  for (int i = 1; i <= count; ++i) table.AppendEventRow(Name(i), " 0.35", "+");
}

// Builds strings of its own from the cells, so the result stays usable when the table changes
// later.
std::vector<std::string> Column(const EventTable& table, EventColumn column) {
  std::vector<std::string> cells;
  for (int row = 1; row <= table.RowCount(); ++row) cells.emplace_back(table.Cell(row, column));
  return cells;
}

// The current row is 1 even with no rows, so callers must look at RowCount before reading the
// current row's cells.
void ExpectEmptyTable(const EventTable& table) {
  EXPECT_EQ(table.EventCount(), 0);
  EXPECT_EQ(table.RowCount(), 0) << "the empty row of a grid is not the table's";
  EXPECT_TRUE(table.Rows().empty());
  EXPECT_EQ(table.CurrentRow(), 1);
  EXPECT_EQ(table.CountLabel(), " Всего событий: 0");
}

TEST(EventTableTest, StartsEmptyAndSaved) {
  EventTable table;
  ExpectEmptyTable(table);
  EXPECT_TRUE(table.TableSaved());
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));
}

// The number cell is the row's position as text without a blank, and a missing mark is stored as
// an empty string. Appending also moves the selection to the new row and clears the saved flag.
TEST(EventTableTest, EachAppendAddsOneRowAndSelectsIt) {
  EventTable table;
  table.AppendEventRow(Name(0), " 0.35", "+");
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.Row(1), (EventRow{"1", Name(0), " 0.35", "+"}));
  EXPECT_FALSE(table.TableSaved());

  table.AppendEventRow(Name(1), " 12.40", std::nullopt);
  EXPECT_EQ(table.Row(2), (EventRow{"2", Name(1), " 12.40", ""}));
  EXPECT_EQ(table.EventCount(), 2);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.CurrentRow(), 2);
  EXPECT_EQ(table.CountLabel(), " Всего событий: 2");
}

// The deleted row has a non-empty mark on purpose: were its cells reused for the next row, that
// text would show up where no mark was given.
TEST(EventTableTest, AppendWithoutMarkAfterADeletionLeavesColumnThreeEmpty) {
  EventTable table;
  table.AppendEventRow(Name(0), " 0.35", "Ошибка при создании файла");
  ASSERT_TRUE(table.DeleteCurrentRow());
  table.AppendEventRow(Name(1), " 0.40", std::nullopt);
  EXPECT_EQ(table.Cell(1, kMarkColumn), "") << "a deleted row must leave nothing behind";
}

// One deletion and everything expected after it. In `numbers` a leading blank marks a cell
// rewritten by the renumbering; a number without one dates from the append.
struct DeleteCase {
  int events;
  int current;
  std::vector<std::string> numbers;
  std::vector<int> remainingEvents;  // which appended events stay, in order
  int currentAfter;
  std::vector<std::string> notices;
};

class EventTableDeleteTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(EventTableDeleteTest, RemovesTheCurrentRowAndRenumbersFromThere) {
  const DeleteCase& c = GetParam();
  EventTable table;
  AppendEvents(table, c.events);
  // Appending left the table unsaved, so the flag is set here; otherwise the later check could not
  // tell that the deletion cleared it.
  table.SetTableSaved(true);
  table.SetCurrentRow(c.current);
  RecordingListener listener;
  // Added after the row is selected, so that the selection's own "show" does not reach the log.
  table.AddListener(&listener);

  ASSERT_TRUE(table.DeleteCurrentRow());

  EXPECT_EQ(Column(table, kNumberColumn), c.numbers);
  std::vector<std::string> names;
  for (int i : c.remainingEvents) names.push_back(Name(i));
  EXPECT_EQ(Column(table, kNameColumn), names);
  EXPECT_EQ(table.EventCount(), c.events - 1);
  EXPECT_EQ(table.CurrentRow(), c.currentAfter);
  EXPECT_EQ(table.CountLabel(), " Всего событий: " + std::to_string(c.events - 1));
  EXPECT_FALSE(table.TableSaved());
  EXPECT_EQ(listener.log, c.notices);
}

// In the first case row 2 of 5 goes: rows 3 to 5 move up and get " 2", " 3" and " 4", row 1 keeps
// "1", and the selection stays at 2, now event 3. Deleting the last row leaves nothing to
// renumber, so no cells notice comes, and the selection steps back by one. The row is shown in
// each case, even where its number is the same, because another event now stands there.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventTableDeleteTest,
    ::testing::Values(
        DeleteCase{5,
                   2,
                   {"1", " 2", " 3", " 4"},
                   {1, 3, 4, 5},
                   2,
                   {"before remove 2 +1", "after remove 2 +1", "after cells 2 +3 col 0", "show 2"}},
        DeleteCase{3,
                   1,
                   {" 1", " 2"},
                   {2, 3},
                   1,
                   {"before remove 1 +1", "after remove 1 +1", "after cells 1 +2 col 0", "show 1"}},
        DeleteCase{
            3, 3, {"1", "2"}, {1, 2}, 2, {"before remove 3 +1", "after remove 3 +1", "show 2"}},
        DeleteCase{2, 2, {"1"}, {1}, 1, {"before remove 2 +1", "after remove 2 +1", "show 1"}}));

// Unlike other deletions, the one that empties the table leaves it saved, since no events remain
// to be written.
TEST(EventTableTest, DeletingTheOnlyEventLeavesAnEmptySavedTableWithTwoCommands) {
  EventTable table;
  AppendEvents(table, 1);
  // Turns all five commands on first, so that the check below sees the deletion take three of them
  // away.
  table.EnableTableCommands();

  ASSERT_TRUE(table.DeleteCurrentRow());

  ExpectEmptyTable(table);
  EXPECT_TRUE(table.TableSaved());
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));
  EXPECT_FALSE(table.DeleteCurrentRow()) << "an empty table has nothing to delete";
}

// The blank in a number is part of the stored text and must survive later changes. The first
// deletion rewrites three numbers, the second removes the last row and rewrites none, and the
// append adds a plain "3".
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

// The table clamps any request to its rows and sends a notice when the resulting row differs. With
// three rows and row 3 current, the requests 3, 0, 1 and 99 become 3, 1, 1 and 3, so just the
// second and the fourth are told.
TEST(EventTableTest, CurrentRowIsClampedAndOnlyAChangeShowsTheFile) {
  EventTable table;
  RecordingListener listener;
  table.AddListener(&listener);
  table.SetCurrentRow(5);
  EXPECT_EQ(table.CurrentRow(), 1);
  table.ChooseCurrentRowAgain();
  EXPECT_TRUE(listener.log.empty()) << "an empty table has no row to choose";

  AppendEvents(table, 3);
  listener.log.clear();
  table.SetCurrentRow(3);
  table.SetCurrentRow(0);
  table.SetCurrentRow(1);
  table.SetCurrentRow(99);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"show 1", "show 3"}));
}

// Enabling commands can add the three event commands but does not withdraw them. Deleting the only
// event withdraws them by itself, whereas Clear leaves the popup alone, so after a Clear it takes
// PopupForEmptyTable to get back to two commands.
TEST(EventTableTest, PopupEnableOffersTheEventCommandsOnlyWithEvents) {
  EventTable table;
  table.DisableTableCommands();
  EXPECT_EQ(table.Popup(), (PopupState{false, false, false, false, false}));
  table.EnableTableCommands();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));

  AppendEvents(table, 1);
  table.EnableTableCommands();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, true, true, true}));
  table.DeleteCurrentRow();
  table.EnableTableCommands();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));

  AppendEvents(table, 1);
  table.EnableTableCommands();
  table.Clear();
  table.EnableTableCommands();  // "else unchanged": an empty table does not take the commands away
  EXPECT_EQ(table.Popup(), (PopupState{true, true, true, true, true}));
  table.PopupForEmptyTable();
  EXPECT_EQ(table.Popup(), (PopupState{true, true, false, false, false}));
}

// Loading keeps the number cells as given, here " 1" and "2", and the label comes without its
// leading blank. The next append brings the blank back and takes its number from the row count,
// hence "3".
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

// Numbering starts again at 1 after a Clear, with no count carried over from the four rows before
// it.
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

// What one operation tells the listeners, from a table prepared by `setup`.
struct NoticeCase {
  const char* what;
  // Runs before the listener is added, so its notices are not part of the expected list.
  std::function<void(EventTable&)> setup;
  std::function<void(EventTable&)> operation;
  std::vector<std::string> notices;
};

class EventTableNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(EventTableNoticeTest, TellsWhatChangedBeforeAndAfter) {
  const NoticeCase& c = GetParam();
  EventTable table;
  c.setup(table);
  RecordingListener listener;
  table.AddListener(&listener);
  c.operation(table);
  EXPECT_EQ(listener.log, c.notices);
}

void Nothing(EventTable&) {}
void ThreeEvents(EventTable& table) { AppendEvents(table, 3); }

INSTANTIATE_TEST_SUITE_P(
    Operations, EventTableNoticeTest,
    ::testing::Values(
        NoticeCase{"first append: the one row is inserted and shown once",
                   Nothing,
                   [](EventTable& t) { t.AppendEventRow(Name(0), " 0.35", "+"); },
                   {"before insert 1 +1", "after insert 1 +1", "show 1"}},
        NoticeCase{"later append: a row at the end, selected, shown",
                   [](EventTable& t) {
                     ThreeEvents(t);
                     // Moves away from the last row, to show that an append selects the new row
                     // wherever the selection was.
                     t.SetCurrentRow(1);
                   },
                   [](EventTable& t) { t.AppendEventRow(Name(4), " 0.35", std::nullopt); },
                   {"before insert 4 +1", "after insert 4 +1", "show 4"}},
        NoticeCase{"deleting the only event",
                   [](EventTable& t) { AppendEvents(t, 1); },
                   [](EventTable& t) { t.DeleteCurrentRow(); },
                   {"before remove 1 +1", "after remove 1 +1"}},
        NoticeCase{"deleting the only event with every command offered",
                   [](EventTable& t) {
                     // An append leaves the popup as it was, so without the enabling below the
                     // deletion would change no command and send no popup notice, as in the case
                     // before this one.
                     AppendEvents(t, 1);
                     t.EnableTableCommands();
                   },
                   [](EventTable& t) { t.DeleteCurrentRow(); },
                   {"before remove 1 +1", "after remove 1 +1", "popup NL---"}},
        NoticeCase{"deleting from an empty table",
                   Nothing,
                   [](EventTable& t) { t.DeleteCurrentRow(); },
                   {}},
        NoticeCase{"new table",
                   ThreeEvents,
                   [](EventTable& t) { t.Clear(); },
                   {"before reset", "after reset"}},
        NoticeCase{"loaded rows",
                   ThreeEvents,
                   [](EventTable& t) {
                     // The selection falls from row 3 to row 1 here, yet no "show" follows: after
                     // a reset a listener has to ask for the current row itself.
                     t.SetLoadedRows({EventRow{"1", Name(7), " 0.50", ""}});
                   },
                   {"before reset", "after reset"}},
        NoticeCase{"audio marks of every row",
                   ThreeEvents,
                   [](EventTable& t) { t.SetAudioMarks([](const EventRowView&) { return " +"; }); },
                   {"after cells 1 +3 col 3"}},
        NoticeCase{"audio marks of an empty table",
                   Nothing,
                   [](EventTable& t) { t.SetAudioMarks([](const EventRowView&) { return " +"; }); },
                   {}},
        NoticeCase{"selecting rows",
                   ThreeEvents,
                   [](EventTable& t) {
                     // Row 3 is already current after three appends, so this call tells nothing.
                     t.SetCurrentRow(3);
                     t.SetCurrentRow(2);
                   },
                   {"show 2"}},
        NoticeCase{"commands enabled twice",
                   ThreeEvents,
                   [](EventTable& t) {
                     // Makes the first enabling a real change. The second one finds the same state
                     // and stays silent.
                     t.DisableTableCommands();
                     t.EnableTableCommands();
                     t.EnableTableCommands();
                   },
                   {"popup -----", "popup NLSDR"}},
        NoticeCase{"the current row chosen again",
                   ThreeEvents,
                   [](EventTable& t) {
                     t.SetCurrentRow(2);
                     // Repeats the notice although the row is the same, which SetCurrentRow would
                     // not do.
                     t.ChooseCurrentRowAgain();
                   },
                   {"show 2", "show 2"}}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) {
      // GoogleTest accepts just letters, digits and underscores in these names, so blanks and
      // punctuation are dropped. Descriptions must still differ after that, because test names in
      // a suite have to be unique.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

TEST(EventTableTest, EveryListenerIsToldInTheOrderAddedUntilRemoved) {
  EventTable table;
  std::vector<std::string> log;
  struct Named : EventTableListener {
    Named(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void CurrentRowChosen(int row) override { log.push_back(name + " " + std::to_string(row)); }
    std::string name;
    // Both listeners write to one log, which makes the order between them visible.
    std::vector<std::string>& log;
  } grid("grid", log), viewer("viewer", log);
  table.AddListener(&grid);
  table.AddListener(&viewer);
  // A second add of the same listener has no effect: "grid 1" comes once, and a single removal is
  // enough to silence it.
  table.AddListener(&grid);
  table.AppendEventRow(Name(1), " 0.35", "+");
  table.RemoveListener(&grid);
  table.AppendEventRow(Name(2), " 0.35", "+");
  table.RemoveListener(&viewer);
  table.AppendEventRow(Name(3), " 0.35", "+");
  EXPECT_EQ(log, (std::vector<std::string>{"grid 1", "viewer 1", "viewer 2"}));
}

// The table must cope with its listener list shrinking in the middle of a notice. The first
// listener removes itself and the second, so the second is not told, while the last one must still
// hear of each row exactly once, neither skipped nor told twice.
TEST(EventTableTest, AListenerMayLeaveWhileBeingTold) {
  EventTable table;
  struct Leaving : EventTableListener {
    void CurrentRowChosen(int) override {
      ++shown;
      table->RemoveListener(this);
      table->RemoveListener(other);
    }
    EventTable* table = nullptr;
    EventTableListener* other = nullptr;
    int shown = 0;
  } first, second;
  RecordingListener last;
  first.table = &table;
  first.other = &second;
  table.AddListener(&first);
  table.AddListener(&second);
  table.AddListener(&last);
  table.AppendEventRow(Name(1), " 0.35", "+");
  table.AppendEventRow(Name(2), " 0.35", "+");
  EXPECT_EQ(first.shown, 1);
  EXPECT_EQ(second.shown, 0) << "removed before its turn";
  EXPECT_EQ(std::count(last.log.begin(), last.log.end(), "show 1"), 1);
  EXPECT_EQ(std::count(last.log.begin(), last.log.end(), "show 2"), 1);
}

// A copy of the rows kept up to date from the notices alone, as a grid's model would keep it.
class MirrorListener : public EventTableListener {
 public:
  explicit MirrorListener(const EventTable& table) : table_(table), rows_(Copy()) {}

  void TableAboutToChange(const TableChange& change) override {
    // Before the change the table must still be what the mirror knows.
    EXPECT_EQ(rows_, Copy()) << RecordingListener::Describe(change);
  }
  void TableChanged(const TableChange& c) override {
    // Only the row notices have a first row; a reset may name none, and an iterator before the
    // start of the rows would be undefined even if never used.
    auto at = [&] { return rows_.begin() + (c.first - 1); };
    switch (c.kind) {
      case TableChangeKind::kRowsInserted:
        // Makes room with empty rows and falls through to fill them from the table. For "insert 4
        // +1" the place is begin + 3, the end of three rows.
        rows_.insert(at(), static_cast<size_t>(c.count), EventRow{});
        [[fallthrough]];
      case TableChangeKind::kCellChanged:
        // Notices carry a position but no text, so the cells are read from the table, which
        // already holds the new state.
        for (int r = c.first; r < c.first + c.count; ++r) {
          for (int col = 0; col < 4; ++col) {
            if (c.column == TableChange::kAllColumns || c.column == col) {
              rows_[static_cast<size_t>(r - 1)][col] =
                  std::string(table_.Cell(r, EventColumn(col)));
            }
          }
        }
        break;
      case TableChangeKind::kRowsRemoved:
        rows_.erase(at(), at() + c.count);
        break;
      case TableChangeKind::kReset:
        rows_ = Copy();
        break;
    }
  }

  const std::vector<EventRow>& Rows() const { return rows_; }
  // Copies the text of each row, because views refer to the table's own storage and would not keep
  // the old state for comparison.
  std::vector<EventRow> Copy() const {
    std::vector<EventRow> copy;
    for (const EventRowView row : table_.Rows()) copy.push_back(row.Copy());
    return copy;
  }

 private:
  // Must stay declared before rows_: members are initialized in this order, and the initializer of
  // rows_ calls Copy, which reads the table.
  const EventTable& table_;
  std::vector<EventRow> rows_;
};

TEST(EventTableTest, TheNoticesAloneKeepACopyOfTheRowsTrue) {
  EventTable table;
  MirrorListener mirror(table);
  table.AddListener(&mirror);
  // A fixed seed repeats the same steps on each run with the same standard library, so a failing
  // step can be found again.
  std::mt19937 random(8);
  for (int step = 0; step < 400; ++step) {
    // Reaches one below the first row and one past the last, so that clamping is exercised as
    // well.
    const int row = std::uniform_int_distribution<int>(0, table.RowCount() + 1)(random);
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0:
        table.Clear();
        break;
      case 1:
        table.SetLoadedRows(
            {EventRow{" 1", Name(step), " 0.50", ""}, EventRow{"2", Name(step), "", ""}});
        break;
      case 2:
        table.SetAudioMarks([step](const EventRowView&) { return step % 2 ? " +" : ""; });
        break;
      case 3:
      case 4:
      case 5:
        // On an empty table this pair changes nothing and must send no notice that would upset the
        // mirror.
        table.SetCurrentRow(row);
        table.DeleteCurrentRow();
        break;
      default:
        table.AppendEventRow(Name(step), " 0.35",
                             step % 3 ? std::optional<std::string>("+") : std::nullopt);
    }
    // Compared after each step and stopped at the first difference, so the step named is the one
    // whose notices fell short.
    ASSERT_EQ(mirror.Rows(), mirror.Copy()) << "after step " << step;
  }
}

}  // namespace
}  // namespace sky
