// Reading an event's WAV file for the viewer: the 44-byte header check and the data bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sky {

constexpr size_t kWaveHeaderBytes = 44;

struct WaveHeader {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint32_t data_size = 0;  // D, as the header claims it
};

// The samples of an accepted file. Only the bytes the file really holds are kept; the
// samples from bytes.size() up to the claimed data size read as 0, so a header that claims
// more than the file holds costs no memory for the missing part.
struct WaveData {
  WaveHeader header;
  std::vector<uint8_t> bytes;

  uint32_t Size() const { return header.data_size; }
  uint8_t Sample(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
};

// Tags "RIFF", "WAVE", "fmt ", "data" (exact bytes, in this order), one channel, and a rate
// of 11025, 22050 or 44100 or 8 bits per sample; a rate of 0 never passes. Missing header
// bytes count as 0.
bool HeaderAccepted(const uint8_t (&raw)[kWaveHeaderBytes], WaveHeader& header);

enum class WaveReadResult { kNoFile, kOpenFailed, kUnsupported, kAccepted };

// No file means nothing exists at the path or it is a folder.
WaveReadResult ReadWaveFile(const std::filesystem::path& path, WaveData& data);

}  // namespace sky
