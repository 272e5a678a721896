/*
 * Runs the report command on an EventLog in a temporary folder, with a scripted user interface
 * that records its calls and a listener that counts full chart redraws. A written report rebuilds
 * the chart and tells the user the file name. A failure is told but leaves the chart alone, and an
 * empty table does neither.
 */
#include "statistics/report_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/safe_file.h"
#include "support/scripted_table_ui.h"
#include "support/temp_folder.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

struct ChartNotices : HourlyChartListener {
  void ChartChanged(ChartChange change) override {
    if (change == ChartChange::kAll) ++rebuilds;
  }
  int rebuilds = 0;
};

class ReportCommandTest : public ::testing::Test {
 protected:
  ReportCommandTest() { chart_.AddListener(&notices_); }
  void Append(const std::string& name) { log_.Table().AppendEventRow(name, " 0.35", " +"); }

  test::TempFolder temp_{"sky_report_command"};
  EventLog log_{temp_.path()};
  test::ScriptedTableUi ui_;
  // Must stay below log_, whose table it is built on; members are initialized in the order of
  // declaration.
  HourlyChart chart_{log_.Table()};
  ChartNotices notices_;
};

TEST_F(ReportCommandTest, WritesBesideTheTableRebuildsTheChartAndSaysWhere) {
  Append("5_3_2004_7-5_0");
  Append("6_3_2004_0-20_0");
  const ReportResult result = RunReportCommand(log_, ui_, chart_);
  ASSERT_EQ(result.status, ReportStatus::kWritten);
  // A log that was given no name calls its table noname.evt.
  EXPECT_EQ(result.path, temp_.path() / "noname.rep");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(result.path, bytes));
  EXPECT_EQ(bytes, BuildObservationReport(log_.Table().Rows(), "noname.evt").bytes);
  EXPECT_EQ(notices_.rebuilds, 1);
  EXPECT_EQ(
      ui_.calls,
      (std::vector<std::string>{"ask Внимание! Отчет о наблюдениях сохранен в файле noname.rep"}));
}

TEST_F(ReportCommandTest, FailuresAreToldAndTheChartStays) {
  RunReportCommand(log_, ui_, chart_);  // an empty table: nothing at all
  EXPECT_TRUE(ui_.calls.empty());
  EXPECT_FALSE(fs::exists(temp_.path() / "noname.rep"));

  Append("5_3_2004_7-5_0");
  fs::create_directory(temp_.path() / "noname.rep");  // the report's place is taken
  EXPECT_EQ(RunReportCommand(log_, ui_, chart_).status, ReportStatus::kCannotOpen);
  EXPECT_EQ(ui_.calls.back(), "ask Ошибка при открытии файла! Невозможно открыть noname.rep");
  // Frees the place again, so that the next failure can only come from the bad row.
  fs::remove(temp_.path() / "noname.rep");

  Append("not an event");
  EXPECT_EQ(RunReportCommand(log_, ui_, chart_).status, ReportStatus::kBadRow);
  // Tests for a prefix: a bad row is shown as an error, not through the "ask" used above.
  EXPECT_EQ(ui_.calls.back().rfind("error ", 0), 0u);
  EXPECT_EQ(notices_.rebuilds, 0);
}

}  // namespace
}  // namespace sky
