// A save of a large table while recording from a paced input (real time, 11025 samples a
// second, an echo every other second), on a disk slowed to SKY_SLOW_WRITE_KIB_PER_S (4096 unless
// set) by the preloaded write shim. "held": the table written on the host's side while it holds the
// workers' lock, as the saves were; "served": a copy written on a thread of its own while the
// lock is let go (WriteTableServing). Reported: the audio lost (seconds), the save's length and
// how long the host's side held the lock meanwhile.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "eventlog/event_log.h"
#include "eventlog/served_table_write.h"
#include "eventlog/table_file.h"
#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "recording/table_recorder.h"
#include "support/burst_generator.h"
#include "support/fixed_time.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 11025;
constexpr int kSeconds = 14;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void FillTable(sky::EventTable& table, int rows) {
  for (int i = 1; i <= rows; ++i) {
    table.AppendEventRow("4_3_2004_" + std::to_string(i % 24) + "-0_" + std::to_string(i), " 0.50",
                         std::nullopt);
  }
}

void SaveWhileRecording(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool served = state.range(1) != 0;
  const fs::path dir = fs::temp_directory_path() / ("sky_bench_save_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (auto _ : state) {
    state.PauseTiming();
    {
      sky::EventLog log(dir);
      if (log.NewTable()) state.SkipWithError("no table");
      FillTable(log.Table(), rows);
      sky::RecordingOptions options;
      options.stopAfter = 1;
      const sky::PublishedOptions published(options);
      sky::test::NotingHost host;
      sky::LockedSyncCall sync;
      sky::SharedRecordingState shared;
      shared.triggerLevel.store(20);
      sky::RecordingClock clock(sky::UnixSecondsFromUtc(sky::test::At(2026, 12, 25, 12, 0, 0)));
      sky::TableRecorder recorder({log, published, host, sync, shared, clock});
      std::vector<sky::GeneratedBurst> bursts;
      // A quiet second after each echo closes it.
      for (int s = 1; s < kSeconds - 1; s += 2) {
        bursts.push_back({static_cast<uint64_t>(s) * kRate + kRate / 4, kRate / 5, 100, 1000});
      }
      sky::BurstGenerator generator(kRate, static_cast<uint64_t>(kSeconds) * kRate, bursts);
      sky::ProducerWaveInput input(generator, sky::InputPacing::kRealTime);
      sky::TableRecordingInput in;
      in.wave = &input;
      in.sampleRate = kRate;
      in.streamLength = [&input] { return input.StreamLength(); };
      state.ResumeTiming();
      if (recorder.Start(in) != sky::WaveResult::kOk) state.SkipWithError("no start");
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      const fs::path path = log.Identity().TablePath();
      Clock::duration held{};
      const auto begin = Clock::now();
      {
        auto lock = sync.Lock();
        auto taken = Clock::now();
        if (served) {
          const sky::ServingWait wait = [&](const std::function<bool()>& finished) {
            held += Clock::now() - taken;
            lock.unlock();
            while (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
            taken = Clock::now();
          };
          if (!sky::WriteTableServing(log.Table(), path, wait).written) {
            state.SkipWithError("not written");
          }
        } else if (!sky::WriteTable(log.Table(), path)) {
          state.SkipWithError("not written");
        }
        held += Clock::now() - taken;
      }
      const auto saved = Clock::now() - begin;
      std::this_thread::sleep_for(std::chrono::seconds(kSeconds) - std::chrono::milliseconds(2000) -
                                  saved);
      recorder.Stop();
      state.counters["lost_s"] = static_cast<double>(recorder.LostBytes()) / kRate;
      state.counters["save_s"] = Seconds(saved);
      state.counters["held_s"] = Seconds(held);
      state.counters["events"] = log.Table().EventCount() - rows;
      state.counters["buffers"] = static_cast<double>(recorder.BuffersHandled());
    }
  }
  fs::remove_all(dir);
}

BENCHMARK(SaveWhileRecording)
    ->ArgNames({"rows", "served"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

// The slow disk is a preloaded library: the benchmark starts itself again with it.
int main(int argc, char** argv) {
  if (!std::getenv("SKY_SLOW_WRITE_PRELOADED")) {
    setenv("LD_PRELOAD", SKYECHOLOG_SLOW_WRITE_PRELOAD, 1);
    setenv("SKY_SLOW_WRITE_PRELOADED", "1", 1);
    setenv("SKY_SLOW_WRITE_NAME", ".evt", 1);
    setenv(
        "SKY_SLOW_WRITE_KIB_PER_S",
        std::getenv("SKY_SLOW_WRITE_KIB_PER_S") ? std::getenv("SKY_SLOW_WRITE_KIB_PER_S") : "4096",
        1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
