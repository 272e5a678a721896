// Small generated WAV files for the viewer tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace sky::test {

struct HeaderFields {
  std::string riff = "RIFF", wave = "WAVE", fmt = "fmt ", data = "data";
  uint16_t channels = 1;
  uint32_t rate = 11025;
  uint16_t bits = 8;
};

inline void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 44-byte header followed by the samples; claimed_size overrides D.
inline std::string WavBytes(const std::vector<uint8_t>& samples, const HeaderFields& h = {},
                            int64_t claimed_size = -1) {
  const uint32_t d = claimed_size < 0 ? static_cast<uint32_t>(samples.size())
                                      : static_cast<uint32_t>(claimed_size);
  std::string out = h.riff;
  PutLe(out, 36 + d, 4);
  out += h.wave + h.fmt;
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, h.channels, 2);
  PutLe(out, h.rate, 4);
  PutLe(out, h.rate * h.channels * h.bits / 8, 4);
  PutLe(out, h.channels * h.bits / 8, 2);
  PutLe(out, h.bits, 2);
  out += h.data;
  PutLe(out, d, 4);
  out.append(samples.begin(), samples.end());
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
