// The hourly chart rebuild, the report and the exports over large generated tables.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "common/clock.h"
#include "statistics/csv_export.h"
#include "statistics/hourly_chart.h"
#include "statistics/hourly_counts.h"
#include "statistics/observation_report.h"
#include "statistics/rmob_export.h"

namespace {

// Events `step` seconds apart from 1 January 2004, named as the recorder names them. At 90 s
// 10^6 events span almost three years, 40 to an hour.
std::vector<sky::EventRow> Table(size_t events, int64_t step = 90) {
  std::vector<sky::EventRow> rows;
  rows.reserve(events);
  // A fixed start makes the generated rows the same on each run.
  const int64_t start = sky::UnixSecondsFromUtc({2004, 1, 1, 0, 0, 0, 0, 0});
  for (size_t i = 0; i < events; ++i) {
    const sky::UtcTime t = sky::UtcFromUnixSeconds(start + static_cast<int64_t>(i) * step);
    // With the default step the second row falls at 00:01:30 and is named 1_1_2004_0-1_0. Rows 90
    // s apart never share a minute, so the names stay distinct.
    rows.push_back({std::to_string(i + 1),
                    std::to_string(t.day) + "_" + std::to_string(t.month) + "_" +
                        std::to_string(t.year) + "_" + std::to_string(t.hour) + "-" +
                        std::to_string(t.minute) + "_" + std::to_string(t.second / 60),
                    " 0.35", "+"});
  }
  return rows;
}

// Keeps one table and rebuilds it only when the requested size changes, so repeated runs of a
// benchmark at one size do not generate it again. The reference points at the shared vector: a
// later call with another size replaces the rows behind it, so it must not be kept across such a
// call.
const std::vector<sky::EventRow>& CachedTable(size_t events) {
  static std::vector<sky::EventRow> rows;
  if (rows.size() != events) rows = Table(events);
  return rows;
}

void BM_Fillchart(benchmark::State& state) {
  const auto& rows = CachedTable(static_cast<size_t>(state.range(0)));
  // One chart serves all iterations, so from the second one on Fillchart works on a chart that is
  // already filled.
  sky::HourlyChart chart;
  for (auto _ : state) {
    chart.Fillchart(rows);
    benchmark::DoNotOptimize(chart.Series1().Count());
  }
  // The rate reported is table rows per second, which makes the two table sizes comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every row its own run, in shuffled hour order: the worst case of the point insertion.
void BM_FillchartShuffledHours(benchmark::State& state) {
  // At 3600 s apart each row has an hour to itself; 100000 rows then cover about 11 years. This
  // table bypasses the cache, because shuffling needs a copy of its own.
  auto shuffled = Table(static_cast<size_t>(state.range(0)), 3600);
  // The fixed seed gives the same order on each run with the same library.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  sky::HourlyChart chart;
  for (auto _ : state) {
    chart.Fillchart(shuffled);
    benchmark::DoNotOptimize(chart.Series1().Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildReport(benchmark::State& state) {
  const auto& rows = CachedTable(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const auto report = sky::BuildObservationReport(rows, "obs.evt");
    benchmark::DoNotOptimize(report.bytes.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteReport(benchmark::State& state) {
  const auto& rows = CachedTable(static_cast<size_t>(state.range(0)));
  // The process number keeps two benchmark processes running at once out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("sky_bench_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    const auto result = sky::WriteObservationReport(rows, dir, "obs.evt");
    if (result.status != sky::ReportStatus::kWritten) state.SkipWithError("report not written");
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RmobExports(benchmark::State& state) {
  const auto& rows = CachedTable(static_cast<size_t>(state.range(0)));
  const sky::StationInfo station;
  for (auto _ : state) {
    size_t bytes = 0;
    // Counting by month is timed together with both texts. At 90 s apart, 100000 rows cover about
    // 104 days and so touch four calendar months, while 1000000 rows touch 35.
    for (const auto& month : sky::CountEventsByMonth(rows)) {
      bytes += sky::RmobDatText(month).size() + sky::RmobTxtText(month, "obs", station).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Csv(benchmark::State& state) {
  const auto& rows = CachedTable(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The folder is meant not to exist, so the time is that of exporting rows with no recordings
    // beside them.
    const auto csv = sky::EventsCsv(rows, "/nonexistent-audio-folder");
    benchmark::DoNotOptimize(csv.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Fillchart)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillchartShuffledHours)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildReport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReport)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RmobExports)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
