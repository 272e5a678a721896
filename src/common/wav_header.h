// The 44-byte RIFF/WAVE header of an event file (PCM, mono, 8 bits, one byte per sample): the
// one place that knows where its fields lie, for the recorder that writes it and the viewer
// that reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sky {

inline constexpr size_t kWavHeaderSize = 44;
// The largest file the two 32-bit length fields can describe.
inline constexpr uint64_t kMaxWavFileLength = 0xFFFFFFFFull;

using WavHeaderBytes = std::array<uint8_t, kWavHeaderSize>;

// The fields of a header as a reader finds them. Only these are looked at; the RIFF size, the
// fmt chunk size, the format tag, the bytes per second and the block align are not.
struct WavHeader {
  bool tagsMatch = false;  // "RIFF", "WAVE", "fmt ", "data": exact bytes, in their places
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint32_t dataSize = 0;  // the data length the header claims
};

// The header of a file at sampleRate with both length fields 0: they are set once the file's
// length is known.
WavHeaderBytes MakeWavHeaderTemplate(int32_t sampleRate);

// The whole header of a file at sampleRate whose dataSize bytes of samples are known already.
WavHeaderBytes MakeWavHeader(int32_t sampleRate, uint32_t dataSize);

// The two length fields and what they hold for a file of fileLength bytes, header included
// (kWavHeaderSize <= fileLength <= kMaxWavFileLength).
inline constexpr size_t kRiffLengthOffset = 4;
inline constexpr size_t kDataLengthOffset = 40;
using WavLengthField = std::array<uint8_t, 4>;
WavLengthField RiffLengthField(uint64_t fileLength);
WavLengthField DataLengthField(uint64_t fileLength);

// Reads the fields of the kWavHeaderSize bytes at bytes.
WavHeader ParseWavHeader(const uint8_t* bytes);

}  // namespace sky
