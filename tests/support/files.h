// Whole files in and out for tests: the bytes of a file, and a small 8-bit WAV file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sky::test {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An 8-bit unsigned PCM WAV file of the given samples (interleaved when channels > 1).
inline void WriteWav8(const std::filesystem::path& path, int rate,
                      const std::vector<uint8_t>& samples, int channels = 1) {
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string h = "RIFF";
  le(h, static_cast<uint32_t>(36 + samples.size()), 4);
  h += "WAVEfmt ";
  le(h, 16, 4);
  le(h, 1, 2);
  le(h, static_cast<uint32_t>(channels), 2);
  le(h, static_cast<uint32_t>(rate), 4);
  le(h, static_cast<uint32_t>(rate * channels), 4);
  le(h, static_cast<uint32_t>(channels), 2);
  le(h, 8, 2);
  h += "data";
  le(h, static_cast<uint32_t>(samples.size()), 4);
  std::ofstream f(path, std::ios::binary);
  f.write(h.data(), static_cast<std::streamsize>(h.size()));
  f.write(reinterpret_cast<const char*>(samples.data()),
          static_cast<std::streamsize>(samples.size()));
}

}  // namespace sky::test
