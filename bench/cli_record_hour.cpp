// The headless recorder over one hour of 44100 Hz input, as `skyecholog-cli record` runs it: the
// file decoded, the level monitor following the audio's time, the recorder, the table and the
// event files. Reports times real time and the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "hour_recording.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSeconds = sky::bench::kHourSeconds;

int RunCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  for (const auto& c : sky::Commands()) {
    if (c.name == args[0]) return c.run(static_cast<int>(argv.size()), argv.data());
  }
  return -1;
}

void BM_RecordOneHourFile(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("sky_bench_record_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path input = dir / "hour.wav";
  sky::bench::WriteHourRecording(input.string());
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  // Event rows go to standard output; keep them out of the benchmark's report.
  std::fflush(stdout);
  const int savedOut = dup(STDOUT_FILENO);
  std::freopen("/dev/null", "w", stdout);
  int run = 0;
  for (auto _ : state) {
    const std::string table = "run" + std::to_string(run++) + ".evt";
    const int status =
        RunCommand({"record", "--input", input.string(), "--table", table, "--start-time",
                    "2026-12-01T00:00:00Z", "--auto-level", state.range(0) ? "on" : "off"});
    if (status != 0) state.SkipWithError("record failed");
  }
  std::fflush(stdout);
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  fs::current_path(before);
  fs::remove_all(dir);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
  state.counters["x_realtime"] = benchmark::Counter(
      kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordOneHourFile)
    ->ArgName("auto_level")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
