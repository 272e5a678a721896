// The hourly chart as the window draws it: a rebuild of a large table (the model's Fillchart, the
// bars handed to QCustomPlot, one drawing of the page) and one appended event with automatic
// update on, at a small and a large table. Runs on the offscreen platform.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <string>
#include <vector>

#include "eventlog/event_row.h"
#include "eventlog/event_table.h"
#include "statistics/hourly_chart.h"
#include "ui/chart_panel.h"

namespace {

// Events spread over the hours of many days, a few per hour, as names the recorder writes.
std::vector<sky::EventRow> Rows(int count) {
  std::vector<sky::EventRow> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int hourIndex = i / 7;
    const int day = 1 + (hourIndex / 24) % 28, month = 1 + (hourIndex / (24 * 28)) % 12;
    const int year = 2004 + hourIndex / (24 * 28 * 12);
    const std::string name = std::to_string(day) + "_" + std::to_string(month) + "_" +
                             std::to_string(year) + "_" + std::to_string(hourIndex % 24) + "-" +
                             std::to_string(i % 60) + "_" + std::to_string(i % 7);
    rows.push_back({std::to_string(i + 1), name, " 0.35", ""});
  }
  return rows;
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_window_chart";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

void Fillchart(benchmark::State& state) {
  App();
  const std::vector<sky::EventRow> rows = Rows(static_cast<int>(state.range(0)));
  sky::EventTable table;
  table.SetLoadedRows(rows);
  sky::HourlyChart model(table);
  sky::ChartPanel panel(model, nullptr);
  panel.resize(612, 195);
  for (auto _ : state) {
    model.Rebuild();  // the panel draws it as it is told
    panel.findChild<QCustomPlot*>()->replot(QCustomPlot::rpImmediateRefresh);
  }
  state.counters["points"] = static_cast<double>(model.Series1().Count());
}
BENCHMARK(Fillchart)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void AppendWithAutomaticUpdate(benchmark::State& state) {
  App();
  const std::vector<sky::EventRow> rows = Rows(static_cast<int>(state.range(0)));
  sky::EventTable table;
  table.SetLoadedRows(rows);
  sky::HourlyChart model(table);
  sky::ChartPanel panel(model, nullptr);
  panel.resize(612, 195);
  model.SetAutoUpdate(true);
  model.Rebuild();
  // The next events fall into the table's last hour; the chart grows by each append it is told.
  const std::string last = rows.back()[sky::kNameColumn];
  for (auto _ : state) {
    table.AppendEventRow(last, " 1.00", std::nullopt);
    panel.findChild<QCustomPlot*>()->replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(AppendWithAutomaticUpdate)->Arg(10)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
