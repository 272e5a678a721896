// Live capture at 44100 samples per second for one minute through the sound input (run it with
// PULSE_SERVER pointing at the test server): the process's CPU time and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/qt_wave_input.h"
#include "recording/session_test_support.h"

namespace {

// Runs one recording session on the default sound input and publishes its cost as benchmark
// counters. The session hands its buffers to a consumer that sums and counts them, while the
// benchmark polls that count and stops the session once 60 have arrived. The count is atomic so
// that it can be read while buffers are still coming in. CPU time is the difference between two
// readings around the run, but peak memory belongs to the whole process up to that moment.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark, so it does not fall when memory is
// released.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Counts the samples it is given, as a stand-in for the recorder.
class Consumer : public sky::CaptureBufferConsumer {
 public:
  void BeginRecording() override {}
  bool ProcessBuffer(uint8_t* buffer) override {
    unsigned sum = 0;
    // The length has to agree with the 44100 given in the session setup, since no size comes with
    // the buffer.
    for (int i = 0; i < 44100; ++i) sum += buffer[i];
    benchmark::DoNotOptimize(sum);
    buffers.fetch_add(1);
    return false;
  }
  void AppendEventRow() override {}
  void DropOpenEvent() override {}
  std::atomic<int> buffers{0};
};

void BM_LiveCaptureOneMinute(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench_audioin_live_capture";
  char* argv[] = {name, nullptr};
  // Qt keeps references to argc and argv, so both must outlive the application object.
  QCoreApplication app(argc, argv);
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    sky::QtWaveInput input("default");
    Consumer consumer;
    sky::test::NotingHost host;
    const sky::PublishedOptions options(sky::WithAutoLevel({true, 0}));
    sky::SharedRecordingState shared;
    sky::LockedSyncCall sync;
    sky::RecordingSession session;
    const sky::RecordingSessionSetup setup{44100, &input,  &consumer, &host,
                                           &sync, &shared, &options};
    if (session.Start(setup) != sky::WaveResult::kOk) {
      state.SkipWithError(input.LastError().c_str());
      return;
    }
    while (consumer.buffers.load() < 60) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.Stop();
    // Read after Stop, so the cost of starting and stopping is included, summed over the process's
    // threads.
    state.counters["cpu_s"] = CpuSeconds() - cpu0;
    state.counters["buffers"] = consumer.buffers.load();
    state.counters["polls"] = host.polls;
    state.counters["lost_bytes"] = static_cast<double>(session.LostBytes());
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
  }
}
BENCHMARK(BM_LiveCaptureOneMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
