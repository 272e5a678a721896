// One hour of generated input at 44100 read as fast as the consumer takes it, automatic level on:
// the time it takes and the resident memory every ten minutes of audio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>

#include "recording/producer_wave_input.h"
#include "recording/session_test_support.h"
#include "support/burst_generator.h"

namespace {

constexpr int kRate = 44100;

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Samples the resident memory every 600 buffers, as a stand-in for the recorder.
class Consumer : public sky::CaptureBufferConsumer {
 public:
  void BeginRecording() override {}
  bool ProcessBuffer(uint8_t* buffer) override {
    unsigned sum = 0;
    for (int i = 0; i < kRate; ++i) sum += buffer[i];
    benchmark::DoNotOptimize(sum);
    if (++buffers % 600 == 0) rss[buffers / 600 - 1] = ResidentKb();
    return false;
  }
  void AppendEventRow() override {}
  void DropOpenEvent() override {}
  int buffers = 0;
  long rss[6] = {};
};

void BM_FileInputOneHourAutoLevel(benchmark::State& state) {
  // A burst of 0.4 s every 7 s over a quiet tone, so the level moves all the hour.
  std::vector<sky::GeneratedBurst> bursts = {{0, 3600ull * kRate, 6, 310}};
  for (uint64_t s = 3; s < 3600; s += 7) bursts.push_back({s * kRate, 4 * kRate / 10, 80, 900});
  for (auto _ : state) {
    sky::BurstGenerator generator(kRate, 3600ull * kRate, bursts);
    std::promise<void> ended;
    sky::ProducerWaveInput input(generator, sky::InputPacing::kAsFastAsTaken,
                                 [&] { ended.set_value(); });
    Consumer consumer;
    sky::test::NotingHost host;
    const sky::PublishedOptions options(sky::WithAutoLevel({true, 0}));
    sky::SharedRecordingState shared;
    sky::LockedSyncCall sync;
    sky::RecordingSession session;
    const sky::RecordingSessionSetup setup{kRate, &input,  &consumer, &host,
                                           &sync, &shared, &options};
    const long before = ResidentKb();
    if (session.Start(setup) != sky::WaveResult::kOk) {
      state.SkipWithError("start failed");
      return;
    }
    ended.get_future().wait();
    session.Stop();
    state.counters["buffers"] = consumer.buffers;
    state.counters["polls"] = host.polls;
    state.counters["auto_levels"] = static_cast<double>(host.applied.size());
    state.counters["rss_start_kb"] = static_cast<double>(before);
    for (int i = 0; i < 6; ++i) {
      state.counters["rss_" + std::to_string((i + 1) * 10) + "min_kb"] =
          static_cast<double>(consumer.rss[i]);
    }
  }
}
BENCHMARK(BM_FileInputOneHourAutoLevel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
