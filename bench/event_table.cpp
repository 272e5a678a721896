// Event table and table file with 10^6 events: appending, deleting, writing and reading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "eventlog/table_file.h"

namespace sky {
namespace {

// Times the event table in memory and in its file form, on tables that Fill builds with kEvents
// rows. The append benchmark builds a fresh table in each iteration, while the others prepare
// theirs before the timed loop. The parse benchmark reads back an image made by BuildTableImage,
// and the last one opens a real file through an EventLog in a temporary folder.
constexpr int kEvents = 1000000;

void Fill(EventTable& table, int events) {
  for (int i = 0; i < events; ++i) {
    // The running number makes each name in the table different.
    table.AppendEventRow("5_3_2004_7-12_" + std::to_string(i), " 0.35", "+");
  }
}

void BM_AppendEventRows(benchmark::State& state) {
  for (auto _ : state) {
    // Declared inside the loop, so destroying the filled table is timed along with the appends.
    EventTable table;
    Fill(table, kEvents);
    benchmark::DoNotOptimize(table.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_AppendEventRows)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstRow(benchmark::State& state) {
  EventTable table;
  Fill(table, kEvents);
  for (auto _ : state) {
    table.SetCurrentRow(1);
    table.DeleteCurrentRow();
    state.PauseTiming();
    // Puts back one row outside the timing, so that each deletion starts from kEvents rows instead
    // of a shrinking table.
    table.AppendEventRow("5_3_2004_7-12_0", " 0.35", "+");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteFirstRow)->Unit(benchmark::kMillisecond);

void BM_BuildTableImage(benchmark::State& state) {
  EventTable table;
  Fill(table, kEvents);
  std::string image;
  for (auto _ : state) {
    BuildTableImage(table, image);
    benchmark::DoNotOptimize(image.data());
  }
  state.counters["bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BM_BuildTableImage)->Unit(benchmark::kMillisecond);

void BM_ParseTableImage(benchmark::State& state) {
  EventTable table;
  Fill(table, kEvents);
  std::string image;
  BuildTableImage(table, image);
  for (auto _ : state) {
    EventRows rows;
    ParseTableImage(image, rows);
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_ParseTableImage)->Unit(benchmark::kMillisecond);

void BM_OpenTableWithMarks(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "sky_bench_event_table";
  std::filesystem::create_directories(dir / "big");
  {
    // The inner block frees this table before the timed openings begin.
    EventTable table;
    Fill(table, kEvents);
    WriteTable(table, dir / "big.evt");
  }
  for (auto _ : state) {
    EventLog log(dir);
    benchmark::DoNotOptimize(log.OpenTable(dir / "big.evt").ok);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenTableWithMarks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky
BENCHMARK_MAIN();
