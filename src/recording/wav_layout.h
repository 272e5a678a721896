// The 44-byte RIFF/WAVE header of an event file: PCM, mono, 8 bits, one byte per sample.
#pragma once

#include <array>
#include <cstdint>

namespace sky {

inline constexpr uint32_t kWavHeaderSize = 44;
inline constexpr uint32_t kRiffLengthOffset = 4;   // file length - 8
inline constexpr uint32_t kDataLengthOffset = 40;  // file length - 44
// The largest file the two 32-bit length fields can describe.
inline constexpr uint64_t kMaxWavFileLength = 0xFFFFFFFFull;

using WavHeader = std::array<uint8_t, kWavHeaderSize>;

// The header with both length fields still 0, to be set when the event closes.
WavHeader MakeWavHeaderTemplate(int32_t sampleRate);

// The value of one length field, little-endian.
std::array<uint8_t, 4> LittleEndian32(uint32_t value);

}  // namespace sky
