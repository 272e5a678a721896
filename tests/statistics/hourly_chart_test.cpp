/*
 * Pins down how event names become points of the hourly chart and what the chart tells its
 * listeners. Neighbouring rows of the same day and hour form a run; Fillchart adds a point when a
 * run ends, with the middle of the hour as X and the number of events as Y. The series keeps its
 * points sorted by X. AddEvent carries a chart on by one event, and while automatic update is on,
 * rows appended to the EventTable do the same; Rebuild draws the table afresh.
 */
#include "statistics/hourly_chart.h"

#include <gtest/gtest.h>

#include <vector>

#include "statistics/date_time_value.h"
#include "statistics/event_time_error.h"
#include "support/table_bytes.h"

namespace sky {
namespace {

using test::RowsNamed;

// 5 March 2004 is day 38051 after 30 December 1899.
constexpr double kMarch5 = 38051;
// X of an hour's point: the day number plus the minutes up to half past the hour, as a part of
// 1440. At(kMarch5, 7) is 38051 + 450 / 1440 = 38051.3125.
double At(double day, int hourOfDay) { return day + (hourOfDay * 60 + 30) / 1440.0; }

// Returns a copy, so a reference into it lasts only to the end of the statement that uses it.
std::vector<ChartPoint> Points(const HourlyChart& chart) { return chart.Series1().Points(); }

TEST(HourMiddle, IsTheDateTimeValueOfMinuteThirty) {
  EXPECT_DOUBLE_EQ(HourMiddle("5_3_2004_7-9_0"), kMarch5 + 7.5 / 24);
  // 30 December 1899 is day 0, which leaves only the half hour.
  EXPECT_DOUBLE_EQ(HourMiddle("30_12_1899_0-0_0"), 0.5 / 24);
  // 1900 was no leap year: 1 January is day 2, and 31 + 28 days later 1 March is day 61.
  EXPECT_DOUBLE_EQ(HourMiddle("1_3_1900_0-0_0"), 61 + 0.5 / 24);
  EXPECT_DOUBLE_EQ(HourMiddle("29_2_2004_23-0_0"), kMarch5 - 5 + 23.5 / 24);
}

TEST(HourMiddle, RefusesDatesAndHoursThatDoNotExist) {
  struct Case {
    const char* name;
    const char* message;
  };
  // The message tells which half failed. An empty name fails as a date, hour 24 as a time.
  for (const Case& c : {Case{"29_2_2003_7-0_0", "Invalid argument to date encode"},
                        Case{"31_4_2004_7-0_0", "Invalid argument to date encode"},
                        Case{"0_3_2004_7-0_0", "Invalid argument to date encode"},
                        Case{"5_13_2004_7-0_0", "Invalid argument to date encode"},
                        Case{"5_3_0_7-0_0", "Invalid argument to date encode"},
                        Case{"5_3_2004_24-0_0", "Invalid argument to time encode"},
                        Case{"", "Invalid argument to date encode"}}) {
    try {
      HourMiddle(c.name);
      // ADD_FAILURE lets the loop go on to the other names; FAIL would leave the test at the first
      // one.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EventTimeError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(Fillchart, EmptyTableClearsTheSeries) {
  HourlyChart chart;
  // Gives the series a point, so that an empty result proves it was cleared.
  chart.AddEvent("5_3_2004_7-9_0");
  chart.Fillchart({});
  EXPECT_EQ(chart.Series1().Count(), 0u);
}

TEST(Fillchart, OnePointPerRunAndTheLastRunThreeTimes) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<ChartPoint> points;
  };
  // A run ends when the hour or the day changes. Hours 7, 8, 7 are three runs: one point each for
  // the first two and three for the last make five, and sorting puts the four hour-7 points before
  // hour 8. Hour 23 on two days is two runs, although the hour is the same.
  const std::vector<Case> cases = {
      {"single event",
       {"5_3_2004_7-5_0"},
       {{At(kMarch5, 7), 1}, {At(kMarch5, 7), 1}, {At(kMarch5, 7), 1}}},
      {"07:05, 07:40, 09:10",
       {"5_3_2004_7-5_0", "5_3_2004_7-40_0", "5_3_2004_9-10_0"},
       {{At(kMarch5, 7), 2}, {At(kMarch5, 9), 1}, {At(kMarch5, 9), 1}, {At(kMarch5, 9), 1}}},
      {"hours 7, 8, 7: sorted, equal X in the order added",
       {"5_3_2004_7-5_0", "5_3_2004_8-5_0", "5_3_2004_7-50_0"},
       {{At(kMarch5, 7), 1},
        {At(kMarch5, 7), 1},
        {At(kMarch5, 7), 1},
        {At(kMarch5, 7), 1},
        {At(kMarch5, 8), 1}}},
      {"runs of the same hour on two days",
       {"5_3_2004_23-5_0", "5_3_2004_23-6_0", "6_3_2004_23-7_0", "6_3_2004_23-8_0",
        "6_3_2004_23-9_0"},
       {{At(kMarch5, 23), 2},
        {At(kMarch5 + 1, 23), 3},
        {At(kMarch5 + 1, 23), 3},
        {At(kMarch5 + 1, 23), 3}}},
  };
  for (const Case& c : cases) {
    HourlyChart chart;
    chart.Fillchart(RowsNamed(c.names));
    EXPECT_EQ(Points(chart), c.points) << c.what;
  }
}

TEST(Fillchart, OutOfOrderRunsLandAfterEarlierPointsOfTheirX) {
  // Y tells the runs apart: the hour-7 runs count 1, 2 and 3 in table order.
  HourlyChart chart;
  // The runs are hour 7 with 1 event, 8 with 1, 7 with 2, 6 with 1 and 7 with 3. The last is added
  // three times, which gives seven points.
  chart.Fillchart(
      RowsNamed({"5_3_2004_7-1_0", "5_3_2004_8-1_0", "5_3_2004_7-2_0", "5_3_2004_7-3_0",
                 "5_3_2004_6-1_0", "5_3_2004_7-4_0", "5_3_2004_7-5_0", "5_3_2004_7-6_0"}));
  const double h6 = At(kMarch5, 6), h7 = At(kMarch5, 7), h8 = At(kMarch5, 8);
  EXPECT_EQ(Points(chart), (std::vector<ChartPoint>{
                               {h6, 1}, {h7, 1}, {h7, 2}, {h7, 3}, {h7, 3}, {h7, 3}, {h8, 1}}));
}

TEST(Fillchart, CountsABusyHourPastSixteenBits) {
  std::vector<std::string> names(70000, "5_3_2004_7-5_0");
  // Ends the hour-7 run, so that it gives a single point; with three for hour 8 the count is 4. A
  // 16-bit counter would have shown 70000 - 65536 = 4464.
  names.push_back("5_3_2004_8-5_0");
  HourlyChart chart;
  chart.Fillchart(RowsNamed(names));
  ASSERT_EQ(chart.Series1().Count(), 4u);
  EXPECT_EQ(chart.Series1().Y(0), 70000);
}

TEST(Fillchart, ABadRowKeepsThePointsOfTheRunsBeforeIt) {
  HourlyChart chart;
  // Leaves hour-9 points behind. They must be gone at the end, which shows that the old series is
  // dropped even when the new fill fails.
  chart.Fillchart(RowsNamed({"5_3_2004_9-0_0"}));
  const auto rows = RowsNamed({"5_3_2004_7-5_0", "5_3_2004_7-6_0", "5_3_2004_8-5_0",
                               "5_3_2004_8-6_0", "junk", "5_3_2004_9-0_0"});
  try {
    chart.Fillchart(rows);
    FAIL() << "the bad row was accepted";
  } catch (const EventTimeError& e) {
    EXPECT_STREQ(e.what(), "'junk' is not a valid integer value");
  }
  // The hour-8 run had not ended when the bad row came, so only hour 7 was added.
  EXPECT_EQ(Points(chart), (std::vector<ChartPoint>{{At(kMarch5, 7), 2}}));
}

TEST(IncrementalUpdate, RaisesOnlyTheLastPointOfItsHourOrAddsOne) {
  HourlyChart chart;
  // Leaves one point for hour 6 and three for hour 7, each of those with Y 2. The next event of
  // hour 7 raises just the last of the three, so they read 2, 2, 3.
  chart.Fillchart(RowsNamed({"5_3_2004_6-0_0", "5_3_2004_7-5_0", "5_3_2004_7-6_0"}));
  chart.AddEvent("5_3_2004_7-7_0");
  const double h6 = At(kMarch5, 6), h7 = At(kMarch5, 7), h9 = At(kMarch5, 9);
  EXPECT_EQ(Points(chart), (std::vector<ChartPoint>{{h6, 1}, {h7, 2}, {h7, 2}, {h7, 3}}));
  chart.AddEvent("5_3_2004_9-0_0");
  chart.AddEvent("5_3_2004_9-1_0");
  // The first event of hour 9 added a point with Y 1, and the second raised it.
  EXPECT_EQ(Points(chart).back(), (ChartPoint{h9, 2}));
  // An earlier hour is no longer the last point: it gets a point of its own, in X order.
  chart.AddEvent("5_3_2004_6-1_0");
  EXPECT_EQ(Points(chart),
            (std::vector<ChartPoint>{{h6, 1}, {h6, 1}, {h7, 2}, {h7, 2}, {h7, 3}, {h9, 2}}));
}

TEST(IncrementalUpdate, StartsAnEmptySeriesAndLeavesItAloneOnABadName) {
  HourlyChart chart;
  chart.AddEvent("5_3_2004_7-5_0");
  EXPECT_EQ(Points(chart), (std::vector<ChartPoint>{{At(kMarch5, 7), 1}}));
  // The name is refused before the series is touched, so the point from the first event stays
  // alone.
  EXPECT_THROW(chart.AddEvent("5_3_2004_x-5_0"), EventTimeError);
  EXPECT_EQ(chart.Series1().Count(), 1u);
}

// Writes what the chart tells, one line per notice.
struct ChartLog : HourlyChartListener {
  void ChartChanged(ChartChange change) override {
    calls.push_back(change == ChartChange::kAll         ? "all"
                    : change == ChartChange::kLastPoint ? "last"
                                                        : "display");
  }
  void ChartNameUnreadable(const std::string& message) override {
    calls.push_back("unreadable " + message);
  }
  std::vector<std::string> calls;
};

TEST(AutomaticUpdate, AppendsToTheTableGrowTheChartOnlyWhileItIsOn) {
  EventTable table;
  HourlyChart chart(table);
  ChartLog log;
  chart.AddListener(&log);
  table.AppendEventRow("5_3_2004_7-5_0", " 0.35", "+");
  table.AppendEventRow("5_3_2004_7-6_0", " 0.35", "+");
  // Automatic update starts switched off: the two rows are in the table, but neither the points
  // nor the listener noticed them.
  EXPECT_EQ(chart.Series1().Count(), 0u);
  EXPECT_TRUE(log.calls.empty());
  chart.ToggleAutoUpdate();  // on: rebuilt from the table
  EXPECT_TRUE(chart.AutoUpdate());
  // Both rows belong to hour 7, one run, and the last run is drawn three times.
  EXPECT_EQ(chart.Series1().Count(), 3u);
  table.AppendEventRow("5_3_2004_8-5_0", " 0.35", "+");
  EXPECT_EQ(Points(chart).back(), (ChartPoint{At(kMarch5, 8), 1}));
  table.AppendEventRow("5_3_2004_8-9_0", " 0.35", "+");
  EXPECT_EQ(Points(chart).back(), (ChartPoint{At(kMarch5, 8), 2}));
  table.AppendEventRow("5_3_2004_x-9_0", " 0.35", "+");
  EXPECT_EQ(Points(chart).back(), (ChartPoint{At(kMarch5, 8), 2})) << "a bad name adds nothing";
  chart.ToggleAutoUpdate();  // off: the chart stays as it is
  EXPECT_FALSE(chart.AutoUpdate());
  table.AppendEventRow("5_3_2004_9-5_0", " 0.35", "+");
  // Three points from the rebuild and one for hour 8; the row for hour 9 came after switching off.
  EXPECT_EQ(chart.Series1().Count(), 4u);
  // Switching on gives "all" and the two hour-8 rows give "last". The bad name gives its message
  // and then still a "last", although no point changed. Switching off gives "all" again.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"all", "last", "last",
                                                 "unreadable 'x' is not a valid integer value",
                                                 "last", "all"}));
}

TEST(Rebuild, DrawsTheWholeTableAndTellsAnUnreadableRowFirst) {
  EventTable table;
  HourlyChart chart(table);
  ChartLog log;
  chart.AddListener(&log);
  table.AppendEventRow("5_3_2004_7-5_0", " 0.35", "+");
  table.AppendEventRow("5_3_2004_9-5_0", " 0.35", "+");
  chart.Rebuild();
  EXPECT_EQ(chart.Series1().Count(), 4u);
  table.AppendEventRow("5_3_2004_10-5_0", " 0.35", "+");
  table.AppendEventRow("5_3_2004_x-5_0", " 0.35", "+");
  // Rows count from 1 here, so this deletes the 07:05 event, and the points after the rebuild
  // begin with hour 9.
  table.SetCurrentRow(1);
  table.DeleteCurrentRow();
  EXPECT_EQ(chart.Series1().Count(), 4u) << "a delete waits for the rebuild its command asks for";
  chart.Rebuild();
  // Hour 10 is missing because its run was still open when the unreadable row was reached.
  EXPECT_EQ(Points(chart), (std::vector<ChartPoint>{{At(kMarch5, 9), 1}}))
      << "the runs before the unreadable row stay";
  // One "all" per rebuild and nothing for the delete. The message about the bad row comes before
  // the "all" of its rebuild.
  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "all", "unreadable 'x' is not a valid integer value", "all"}));
}

TEST(ChartDisplay, MarksAndZoomAreToldAndAPressThatCannotMoveIsNot) {
  HourlyChart chart;
  ChartLog log;
  chart.AddListener(&log);
  chart.PressZoomArrow(ZoomArrow::kLeft);  // already at 0
  chart.PressZoomArrow(ZoomArrow::kRight);
  chart.ToggleMarks();
  chart.SetMarksVisible(false);
  // Four calls but three notices: the first press changed nothing. The right arrow, the toggle and
  // the explicit setting give one each.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"display", "display", "display"}));
}

TEST(Zoom, PointsPerPageFollowTheControlWithinItsRange) {
  HourlyChart chart;
  chart.PressZoomArrow(ZoomArrow::kLeft);
  EXPECT_EQ(chart.PointsPerPage(), 10);
  for (int i = 0; i < 3; ++i) chart.PressZoomArrow(ZoomArrow::kRight);
  // A page shows 10 points plus the zoom position, so position 3 gives 13.
  EXPECT_EQ(chart.PointsPerPage(), 13);
  chart.PressZoomArrow(ZoomArrow::kLeft);
  EXPECT_EQ(chart.PointsPerPage(), 12);
  // More presses than the control has steps: it must stop at position 100, that is 110 points, and
  // not wrap round. The way back stops at 0 likewise.
  for (int i = 0; i < 200; ++i) chart.PressZoomArrow(ZoomArrow::kRight);
  EXPECT_EQ(chart.PointsPerPage(), 110);
  EXPECT_EQ(chart.ZoomPosition(), 100);
  for (int i = 0; i < 200; ++i) chart.PressZoomArrow(ZoomArrow::kLeft);
  EXPECT_EQ(chart.PointsPerPage(), 10);
}

TEST(Marks, ToggleWithTheirMenuItem) {
  HourlyChart chart;
  // Sets a known state first, so the test does not depend on how a new chart starts.
  chart.SetMarksVisible(true);
  chart.ToggleMarks();
  EXPECT_FALSE(chart.MarksVisible());
  chart.ToggleMarks();
  EXPECT_TRUE(chart.MarksVisible());
}

TEST(HourlySeries, AssignPointsMatchesAddingOneByOne) {
  // X 3 and X 1 repeat with different Y values. Points of equal X must keep the order in which
  // they were added, so a bulk sort that is not stable would show up here.
  const std::vector<ChartPoint> added = {{3, 1}, {1, 2}, {3, 3}, {2, 4}, {1, 5}, {3, 6}};
  HourlySeries oneByOne;
  for (const auto& p : added) oneByOne.AddPoint(p.x, p.y);
  HourlySeries assigned;
  assigned.AssignPoints(added);
  EXPECT_EQ(assigned.Points(), oneByOne.Points());
  EXPECT_EQ(oneByOne.Points(),
            (std::vector<ChartPoint>{{1, 2}, {1, 5}, {2, 4}, {3, 1}, {3, 3}, {3, 6}}));
}

}  // namespace
}  // namespace sky
