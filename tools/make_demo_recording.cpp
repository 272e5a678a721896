// Writes the demo recording shipped in data/: three minutes of receiver noise at 11025 samples
// per second, 8-bit unsigned mono, with echo-like bursts (a fast rise and an exponential decay
// of a beat tone, from a short ping to a few seconds). Deterministic: the same file every run.
//   make-demo-recording OUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "common/wav_header.h"

namespace {

constexpr int kRate = 11025;
constexpr int kSeconds = 180;

struct Echo {
  double start;      // seconds
  double decay;      // seconds for the amplitude to fall by e
  double amplitude;  // in sample steps
  double tone;       // Hz
};

// Bursts spread over the recording; two start in the same minute, one is a long echo.
constexpr Echo kEchoes[] = {
    {7.30, 0.08, 70, 900},    {21.55, 0.30, 90, 1100},  {38.10, 0.05, 40, 1000},
    {52.70, 1.20, 100, 800},  {55.90, 0.15, 60, 950},   {83.20, 0.40, 80, 1200},
    {101.40, 2.50, 110, 700}, {129.05, 0.10, 55, 1050}, {146.60, 0.60, 75, 850},
    {170.25, 0.20, 65, 1000},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo-recording OUT.wav\n");
    return 2;
  }
  const size_t n = static_cast<size_t>(kRate) * kSeconds;
  std::vector<double> signal(n, 0.0);
  uint64_t state = 0x2545F4914F6CDD1DULL;
  auto uniform = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (auto& s : signal) {
    // Sum of uniforms: roughly Gaussian receiver noise, a few steps wide.
    s = (uniform() + uniform() + uniform() + uniform() - 2.0) * 6.0;
  }
  for (const auto& e : kEchoes) {
    const size_t first = static_cast<size_t>(e.start * kRate);
    const size_t last = std::min(n, first + static_cast<size_t>(e.decay * 6 * kRate));
    for (size_t i = first; i < last; ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      const double rise = std::min(1.0, t / 0.004);
      signal[i] += e.amplitude * rise * std::exp(-t / e.decay) * std::sin(2 * M_PI * e.tone * t);
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "make-demo-recording: cannot create %s\n", argv[1]);
    return 1;
  }
  const sky::WavHeaderBytes header = sky::MakeWavHeader(kRate, static_cast<uint32_t>(n));
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  for (const double s : signal) {
    const long v = std::lround(128.0 + s);
    out.put(static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v));
  }
  return out ? 0 : 1;
}
