// Cost of one second of 44100 Hz input through the filter and the event recorder, and the
// number of heap allocations it makes (global operator new is counted here).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "common/clock.h"
#include "recording/event_recorder.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

// GCC 12 takes the free() below for a mismatch with operator new, which here is malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace sky {
namespace {

constexpr int32_t kRate = 44100;

class FixedOptions final : public RecorderOptionSource {
 public:
  bool filter = false;
  bool noSave = false;
  std::optional<FilterChoice> ReadFilterChoice() override {
    return filter ? FilterChoice::kBandPass : FilterChoice::kNone;
  }
  PulseControls ReadPulseOptions() override { return {}; }
  int ReadStopAfter() override { return 1; }
  LongSignalControls ReadLongSignal() override { return {}; }
  bool ReadSaveOption() override { return noSave; }
};

class TempAudioFolder final : public AudioFolderSource {
 public:
  TempAudioFolder() {
    path_ = std::filesystem::temp_directory_path() / "sky-bench-recording";
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempAudioFolder() override { std::filesystem::remove_all(path_); }
  std::filesystem::path AudioFolder() override { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> Signal(double amplitude) {
  std::vector<uint8_t> s(kRate);
  unsigned noise = 1;
  for (size_t i = 0; i < s.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const double tone = amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / kRate);
    s[i] = static_cast<uint8_t>(128 + static_cast<int>(tone) + int(noise >> 30) - 2);
  }
  return s;
}

// kEventCycle: a burst buffer, then two quiet ones (the filter's ringing reaches into the first),
// so that every third buffer closes an event and writes its file.
// kEventCycleNoSave: the same with saving off (events are named and counted, no file).
enum Scenario { kQuiet, kLongEvent, kEventCycle, kEventCycleNoSave };

// args: scenario, filter on
void BM_ProcessSecond(benchmark::State& state) {
  const auto scenario = static_cast<Scenario>(state.range(0));
  FixedOptions options;
  options.filter = state.range(1) != 0;
  options.noSave = scenario == kEventCycleNoSave;
  TempAudioFolder folder;
  SystemClock clock;
  SharedRecordingState shared;
  StdEventFileSystem files;
  RecorderRunState run;
  EventRecorder recorder({kRate}, run, {options, folder, clock, shared, files});

  const auto quiet = Signal(0);
  const auto burst = Signal(90);
  std::vector<uint8_t> work(kRate);
  auto source = [&](int64_t i) -> const std::vector<uint8_t>& {
    switch (scenario) {
      case kQuiet:
        return quiet;
      case kLongEvent:
        return burst;
      case kEventCycle:
      case kEventCycleNoSave:
        return i % 3 ? quiet : burst;
    }
    return quiet;
  };
  // Warm-up: a long event fills its memory image and goes on on disk.
  for (int64_t i = 0; i < 200; ++i) {
    work = source(i);
    recorder.ProcessBuffer(work.data());
  }
  const uint64_t before = allocations.load();
  int64_t i = 0;
  int64_t events = 0;
  for (auto _ : state) {
    std::copy(source(i).begin(), source(i).end(), work.begin());
    events += recorder.ProcessBuffer(work.data()) ? 1 : 0;
    benchmark::DoNotOptimize(work.data());
    ++i;
  }
  const uint64_t made = allocations.load() - before;
  recorder.DropOpenEvent();
  state.SetItemsProcessed(state.iterations() * kRate);
  state.counters["x_realtime"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_buffer"] = double(made) / double(state.iterations());
  state.counters["events_per_buffer"] = double(events) / double(state.iterations());
}

BENCHMARK(BM_ProcessSecond)
    ->ArgNames({"scenario", "filter"})
    ->Args({kQuiet, 0})
    ->Args({kQuiet, 1})
    ->Args({kEventCycle, 0})
    ->Args({kEventCycle, 1})
    ->Args({kEventCycleNoSave, 0});
// The long event writes 44100 bytes to disk per buffer; a fixed count keeps that to 88 MB.
BENCHMARK(BM_ProcessSecond)
    ->ArgNames({"scenario", "filter"})
    ->Args({kLongEvent, 0})
    ->Args({kLongEvent, 1})
    ->Iterations(2000);

void BM_FilterBuffer(benchmark::State& state) {
  const auto kind = static_cast<FilterKind>(state.range(0));
  auto work = Signal(90);
  FilterHistory history;
  for (auto _ : state) {
    FilterBuffer(work.data(), work.size(), kind, kRate, history);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kRate);
  state.counters["x_realtime"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FilterBuffer)
    ->ArgName("kind")
    ->Arg(static_cast<int>(FilterKind::kReject50Hz))
    ->Arg(static_cast<int>(FilterKind::kBandPass));

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
