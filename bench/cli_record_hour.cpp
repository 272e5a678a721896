// The headless recorder over one hour of 44100 Hz input, as `skyecholog-cli record` runs it: the
// file decoded, the level monitor following the audio's time, the recorder, the table and the
// event files. Reports times real time and the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_registry.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;
constexpr int kSeconds = 3600;

void PutLe(std::ofstream& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Receiver noise with a decaying 1 kHz echo every 20 s.
void WriteHourRecording(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t n = static_cast<uint32_t>(kRate) * kSeconds;
  out.write("RIFF", 4);
  PutLe(out, 36 + n, 4);
  out.write("WAVEfmt ", 8);
  for (const auto& [v, b] : {std::pair{16u, 4},
                             {1u, 2},
                             {1u, 2},
                             {uint32_t{kRate}, 4},
                             {uint32_t{kRate}, 4},
                             {1u, 2},
                             {8u, 2}}) {
    PutLe(out, v, b);
  }
  out.write("data", 4);
  PutLe(out, n, 4);
  std::vector<char> second(kRate);
  uint32_t state = 1;
  for (int s = 0; s < kSeconds; ++s) {
    for (int i = 0; i < kRate; ++i) {
      state = state * 1664525 + 1013904223;
      int v = 128 + static_cast<int>((state >> 24) % 7) - 3;
      if (s % 20 == 5 && i >= kRate / 3) {
        const double t = double(i - kRate / 3) / kRate;
        v += static_cast<int>(60 * std::exp(-t / 0.1) * std::sin(2 * M_PI * 1000 * t));
      }
      second[i] = static_cast<char>(v);
    }
    out.write(second.data(), kRate);
  }
}

int RunCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  for (const auto& c : sky::cli::Commands()) {
    if (c.name == args[0]) return c.run(static_cast<int>(argv.size()), argv.data());
  }
  return -1;
}

void BM_RecordOneHourFile(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("sky_bench_record_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path input = dir / "hour.wav";
  WriteHourRecording(input);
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
