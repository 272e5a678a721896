// WAV files for tests, written out field by field so that they do not depend on the program's
// own header code: a plain 8-bit PCM file, or one with any field of its header changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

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

// The 44-byte header of a PCM WAV file whose data chunk holds dataBytes bytes.
inline std::string WavHeaderBytes(uint32_t dataBytes, const HeaderFields& h = {}) {
  std::string out = h.riff;
  PutLe(out, 36 + dataBytes, 4);
  out += h.wave + h.fmt;
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, h.channels, 2);
  PutLe(out, h.rate, 4);
  PutLe(out, h.rate * h.channels * h.bits / 8, 4);
  PutLe(out, h.channels * h.bits / 8, 2);
  PutLe(out, h.bits, 2);
  out += h.data;
  PutLe(out, dataBytes, 4);
  return out;
}

// The header followed by the samples; claimed_size, when given, is the data size the header claims.
inline std::string WavBytes(const std::vector<uint8_t>& samples, const HeaderFields& h = {},
                            int64_t claimed_size = -1) {
  const uint32_t d = claimed_size < 0 ? static_cast<uint32_t>(samples.size())
                                      : static_cast<uint32_t>(claimed_size);
  return WavHeaderBytes(d, h) + std::string(samples.begin(), samples.end());
}

// An 8-bit unsigned PCM WAV file of the given samples (interleaved when channels > 1).
inline void WriteWav8(const std::filesystem::path& path, int rate,
                      const std::vector<uint8_t>& samples, int channels = 1) {
  HeaderFields h;
  h.channels = static_cast<uint16_t>(channels);
  h.rate = static_cast<uint32_t>(rate);
  WriteFileBytes(path, WavBytes(samples, h));
}

}  // namespace sky::test
