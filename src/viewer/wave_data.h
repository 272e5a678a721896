// Reading an event's WAV file for the viewer: the 44-byte header check and the data bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "common/wav_header.h"

namespace sky {

// The samples of an accepted file. Only the bytes the file really holds are kept; the
// samples from bytes.size() up to the claimed data size read as 0, so a header that claims
// more than the file holds costs no memory for the missing part.
struct WaveData {
  WavHeader header;  // its dataSize is D
  std::vector<uint8_t> bytes;

  uint32_t Size() const { return header.dataSize; }
  uint8_t Sample(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
};

// Other 8-bit files are viewed (and played) only at the rates sound cards run at; a header that
// claims 1 or 10 samples a second is no sound anything could play.
inline constexpr uint32_t kLowestViewedRate = 8000;
inline constexpr uint32_t kHighestViewedRate = 192000;

// The four tags, one channel, and a rate of 11025, 22050 or 44100 (any sample width), or 8 bits
// per sample at a rate from kLowestViewedRate to kHighestViewedRate.
bool HeaderAccepted(const WavHeader& header);

enum class WaveReadResult { kNoFile, kOpenFailed, kUnsupported, kAccepted };

// No file means nothing exists at the path or it is a folder.
WaveReadResult ReadWaveFile(const std::filesystem::path& path, WaveData& data);

}  // namespace sky
