// One hour of 44100 Hz 8-bit unsigned mono receiver noise with 120 decaying 1 kHz echoes (one
// every 30 s): the input the offline-analysis benchmarks and comparisons run on. Deterministic.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/wav_header.h"

namespace sky::bench {

constexpr int kHourRate = 44100;
constexpr int kHourSeconds = 3600;

// seconds may be shortened for quick runs; the echoes keep their places.
inline bool WriteHourRecording(const std::string& path, int seconds = kHourSeconds) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t n = static_cast<uint32_t>(kHourRate) * static_cast<uint32_t>(seconds);
  const WavHeaderBytes header = MakeWavHeader(kHourRate, n);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  std::vector<char> second(kHourRate);
  uint32_t state = 1;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < kHourRate; ++i) {
      state = state * 1664525 + 1013904223;
      int v = 128 + static_cast<int>((state >> 24) % 7) - 3;
      if (s % 30 == 5 && i >= kHourRate / 3) {
        const double t = double(i - kHourRate / 3) / kHourRate;
        v += static_cast<int>(60 * std::exp(-t / 0.1) * std::sin(2 * M_PI * 1000 * t));
      }
      second[static_cast<size_t>(i)] = static_cast<char>(v);
    }
    out.write(second.data(), kHourRate);
  }
  return static_cast<bool>(out);
}

}  // namespace sky::bench
