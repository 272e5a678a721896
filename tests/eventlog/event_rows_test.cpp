#include "eventlog/event_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sky {
namespace {

// Lengths around the one-byte length limit and beyond a whole block.
constexpr size_t kLengths[] = {0, 1, 5, 18, 254, 255, 256, 1000, 70000};

std::string Text(std::mt19937& random, size_t length) {
  std::string text(length, ' ');
  for (char& c : text) c = static_cast<char>('a' + random() % 26);
  return text;
}

EventRow RandomRow(std::mt19937& random) {
  EventRow row;
  for (std::string& cell : row) {
    // Mostly the short cells of a recorder's row, now and then a long one.
    const size_t pick = random() % 20;
    cell = Text(random, pick < std::size(kLengths) ? kLengths[pick] : random() % 24);
  }
  return row;
}

void ExpectSame(const EventRows& rows, const std::vector<EventRow>& model, int step) {
  ASSERT_EQ(rows.size(), model.size()) << "after step " << step;
  for (size_t i = 0; i < model.size(); ++i) {
    ASSERT_TRUE(rows[i] == model[i]) << "row " << i << " after step " << step;
  }
}

TEST(EventRowsTest, AgreesWithPlainRowsThroughRandomChanges) {
  std::mt19937 random(20261222);
  EventRows rows;
  std::vector<EventRow> model;
  for (int step = 0; step < 6000; ++step) {
    const unsigned op = random() % 10;
    if (op < 5 || model.empty()) {
      const EventRow row = RandomRow(random);
      rows.Append(row);
      model.push_back(row);
    } else if (op < 8) {
      const size_t index = random() % model.size();
      const auto column = static_cast<EventColumn>(random() % 4);
      // Half of the changes keep the length, which writes the cell in place.
      const std::string text =
          random() % 2 ? Text(random, model[index][column].size()) : RandomRow(random)[column];
      rows.SetCell(index, column, text);
      model[index][column] = text;
    } else {
      const size_t index = random() % model.size();
      rows.Erase(index);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (step % 500 == 0) ExpectSame(rows, model, step);
  }
  ExpectSame(rows, model, -1);
  EventRows copy = rows.Clone();
  ExpectSame(copy, model, -1);
  rows.Clear();
  EXPECT_TRUE(rows.empty());
  ExpectSame(copy, model, -1);
}

TEST(EventRowsTest, ACellMayBeSetFromTheRowItself) {
  EventRows rows{EventRow{"1", "5_3_2004_7-9_0", " 0.20", ""}};
  // Same length (in place) and another length (written anew) from a view of the same row.
  rows.SetCell(0, kMarkColumn, rows.Cell(0, kMarkColumn));
  rows.SetCell(0, kNumberColumn, rows.Cell(0, kNameColumn));
  EXPECT_TRUE(rows[0] == (EventRow{"5_3_2004_7-9_0", "5_3_2004_7-9_0", " 0.20", ""}));
}

TEST(EventRowsTest, AppendsLeaveEarlierViewsValid) {
  EventRows rows{EventRow{"1", "15_12_2026_10-0_0", " 0.20", "+"}};
  const EventRowView first = rows[0];
  // Enough rows to fill many blocks, and one that needs a block of its own.
  for (int i = 0; i < 20000; ++i)
    rows.Append(EventRow{std::to_string(i), "15_12_2026_10-0_1", " 0.20", ""});
  rows.Append(EventRow{"x", std::string(100000, 'n'), "", ""});
  EXPECT_EQ(first[kNameColumn], "15_12_2026_10-0_0");
  EXPECT_EQ(first[kMarkColumn], "+");
  EXPECT_EQ(rows[20001][kNameColumn].size(), 100000u);
  EXPECT_EQ(rows[20000][kNumberColumn], "19999");
}

TEST(EventRowsTest, RewrittenRowsDoNotPileUp) {
  EventRows rows;
  for (int i = 0; i < 1000; ++i)
    rows.Append(EventRow{std::to_string(i), "15_12_2026_10-0_0", " 0.20", ""});
  // Each change of length writes the row anew; the old records must be given back in time.
  for (int round = 0; round < 400; ++round) {
    for (size_t i = 0; i < rows.size(); ++i) {
      rows.SetCell(i, kMarkColumn, round % 2 ? "+" : " +");
    }
  }
  EXPECT_LT(rows.StoredBytes(), size_t{4} << 20);
  EXPECT_EQ(rows[999][kMarkColumn], "+");
  EXPECT_EQ(rows[999][kNumberColumn], "999");
}

// The records of erased rows are waste like those of rewritten ones: a table thinned to a
// quarter holds about a quarter of the memory, and the rows left keep their cells.
TEST(EventRowsTest, AThinnedTableGivesItsMemoryBack) {
  EventRows rows;
  const auto rowOf = [](size_t i) {
    return EventRow{std::to_string(i + 1), "15_12_2026_10-" + std::to_string(i) + "_0", " 0.20",
                    " +"};
  };
  constexpr size_t kRows = 200000;
  for (size_t i = 0; i < kRows; ++i) rows.Append(rowOf(i));
  const size_t full = rows.StoredBytes();
  // From the end, and from the front, where the erase moves every address after it.
  while (rows.size() > kRows / 4 + 10) rows.Erase(rows.size() - 1);
  for (int i = 0; i < 10; ++i) rows.Erase(0);
  EXPECT_LT(rows.StoredBytes(), full / 2) << "of " << full << " bytes";
  ASSERT_EQ(rows.size(), kRows / 4);
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_TRUE(rows[i] == rowOf(i + 10)) << "row " << i;
}

}  // namespace
}  // namespace sky
