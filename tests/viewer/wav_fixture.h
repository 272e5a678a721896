// Generated samples for the viewer tests, and the WAV files of the tests' support.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "support/wav_bytes.h"

namespace sky::test {

// A sine of the given amplitude around 128, rounded to the nearest byte.
inline std::vector<uint8_t> Tone(size_t count, double hz, uint32_t rate, double amplitude) {
  std::vector<uint8_t> s(count);
  for (size_t i = 0; i < count; ++i) {
    s[i] = static_cast<uint8_t>(
        std::lround(128 + amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
  }
  return s;
}

// Deterministic bytes covering the whole range.
inline std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> s(count);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 24);
  }
  return s;
}

}  // namespace sky::test
