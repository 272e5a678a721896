// What a user waits for when selecting a long event: the spectrogram of 60 s at 44100 samples
// per second (10335 frames of 1024 points), with FFTW's long double transform of the same
// frames as the yardstick.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <memory>
#include <vector>

#include "viewer/complex_fft.h"
#include "viewer/frame_spectrum.h"
#include "viewer/spectrogram.h"

namespace {

using namespace sky;

// Compares ways of turning the same minute of generated audio into spectra. SixtySeconds makes the
// samples once and the benchmarks share them; the one-core variants walk through kFrames blocks of
// 256 samples, while BM_SpectrogramStep passes the whole recording to ComputeSpectrumColumns. The
// plain and FFTW variants prepare their input alike: centred on 128, windowed, divided by 3 and
// padded with zeros to 1024 points. Results go to DoNotOptimize so that the work cannot be
// optimised away.
constexpr uint32_t kRate = 44100;
constexpr size_t kSamples = 60 * kRate;
// Integer division drops the incomplete last frame: 2646000 / 256 leaves 240 samples unused.
constexpr size_t kFrames = kSamples / kFrameSamples;  // 10335
constexpr int kWidth = 399;

const WaveData& SixtySeconds() {
  // Built on the first call and kept. The benchmarks call this before their loops, so generating
  // the samples is not timed.
  static const WaveData data = [] {
    WaveData d;
    d.header = {.tagsMatch = true,
                .channels = 1,
                .rate = kRate,
                .bits = 8,
                .dataSize = static_cast<uint32_t>(kSamples)};
    d.bytes.resize(kSamples);
    uint32_t x = 12345;
    for (size_t i = 0; i < kSamples; ++i) {
      x = x * 1664525u + 1013904223u;
      // The echo restarts every 200000 samples, about 4.5 s, by which time it has decayed by a
      // factor of e^5, from 90 to about 0.6.
      const double echo = 90 * std::exp(-static_cast<double>(i % 200000) / 40000.0) *
                          std::sin(2 * M_PI * 1000.0 * i / kRate);
      // The noise lies between -3.5 and 3.5, so the sum stays within about 34 to 222 and fits a
      // byte without wrapping.
      d.bytes[i] = static_cast<uint8_t>(std::lround(128 + echo + ((x >> 28) & 7) - 3.5));
    }
    return d;
  }();
  return data;
}

void BM_FrameSpectrumOneCore(benchmark::State& state) {
  const WaveData& d = SixtySeconds();
  for (auto _ : state) {
    long double sum = 0;
    for (size_t j = 0; j < kFrames; ++j) sum += FrameSpectrum(d.bytes.data() + 256 * j, kRate)[20];
    benchmark::DoNotOptimize(sum);
  }
  state.counters["frames"] = kFrames;
}

void BM_PlainComplexFFTOneCore(benchmark::State& state) {
  const WaveData& d = SixtySeconds();
  std::vector<long double> re(1024), im(1024), out_re(1024), out_im(1024);
  const auto& window = SpectrumWindow();
  for (auto _ : state) {
    long double sum = 0;
    for (size_t j = 0; j < kFrames; ++j) {
      // Clearing both arrays for each frame keeps the padding zero whatever the transform did to
      // its inputs; only the first 256 real values are set below.
      std::fill(re.begin(), re.end(), 0.0L);
      std::fill(im.begin(), im.end(), 0.0L);
      for (int i = 0; i < 256; ++i) re[i] = ((d.bytes[256 * j + i] - 128) * window[i]) / 3;
      ComplexFFT(10, re.data(), im.data(), out_re.data(), out_im.data());
      for (int k = 0; k < kSpectrumBins; ++k) {
        sum += std::sqrt(out_re[k] * out_re[k] + out_im[k] * out_im[k]);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_FftwLongDoubleOneCore(benchmark::State& state) {
  const WaveData& d = SixtySeconds();
  fftwl_complex* in = fftwl_alloc_complex(1024);
  fftwl_complex* out = fftwl_alloc_complex(1024);
  // Planning with FFTW_MEASURE overwrites both arrays, so it must come before they are filled. The
  // plan is bound to these arrays, which is why each frame is written into the same input.
  fftwl_plan plan = fftwl_plan_dft_1d(1024, in, out, FFTW_FORWARD, FFTW_MEASURE);
  const auto& window = SpectrumWindow();
  const long double scale = 1.0L / 32;  // 1 / sqrt(1024)
  for (auto _ : state) {
    long double sum = 0;
    for (size_t j = 0; j < kFrames; ++j) {
      for (int i = 0; i < 1024; ++i) {
        in[i][0] = i < 256 ? ((d.bytes[256 * j + i] - 128) * window[i]) / 3 : 0;
        in[i][1] = 0;
      }
      fftwl_execute(plan);
      for (int k = 0; k < kSpectrumBins; ++k) {
        // FFTW's transforms are unnormalised, so the factor is applied to the magnitudes here.
        sum += std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) * scale;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  fftwl_destroy_plan(plan);
  fftwl_free(in);
  fftwl_free(out);
}

// FFTW's real-input transform of the same frames, for comparison with a real-data route.
void BM_FftwLongDoubleRealOneCore(benchmark::State& state) {
  const WaveData& d = SixtySeconds();
  long double* in = fftwl_alloc_real(1024);
  // A real input of 1024 points has 1024 / 2 + 1 = 513 distinct bins; the rest mirror them as
  // conjugates. The loop over kSpectrumBins must stay within that.
  fftwl_complex* out = fftwl_alloc_complex(513);
  fftwl_plan plan = fftwl_plan_dft_r2c_1d(1024, in, out, FFTW_MEASURE);
  const auto& window = SpectrumWindow();
  const long double scale = 1.0L / 32;
  for (auto _ : state) {
    long double sum = 0;
    for (size_t j = 0; j < kFrames; ++j) {
      for (int i = 0; i < 1024; ++i)
        in[i] = i < 256 ? ((d.bytes[256 * j + i] - 128) * window[i]) / 3 : 0;
      fftwl_execute(plan);
      for (int k = 0; k < kSpectrumBins; ++k) {
        sum += std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]) * scale;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  fftwl_destroy_plan(plan);
  fftwl_free(in);
  fftwl_free(out);
}

// The whole spectrogram step as the view runs it; the argument is the thread count (0 = all).
void BM_SpectrogramStep(benchmark::State& state) {
  const WaveData& d = SixtySeconds();
  // Allocated once outside the loop, so the timing covers the computation and not this allocation.
  auto columns = std::make_unique<SpectrumColumns>();
  for (auto _ : state) {
    ComputeSpectrumColumns(d, kWidth, *columns, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(columns->data());
  }
}

BENCHMARK(BM_FftwLongDoubleOneCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwLongDoubleRealOneCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainComplexFFTOneCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSpectrumOneCore)->Unit(benchmark::kMillisecond);
// Wall-clock time is used because CPU time of the calling thread would leave out work done on
// other threads.
BENCHMARK(BM_SpectrogramStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
