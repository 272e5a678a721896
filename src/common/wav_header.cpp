/*
 * Builds and reads the WAV header from one set of offsets and tags, so writing and parsing agree
 * on the layout. The template leaves both lengths zero, and MakeWavHeader copies in the fields
 * that the two length functions derive from the whole file's length. Parsing reports what it finds
 * and rejects nothing.
 */
#include "common/wav_header.h"

#include <cstring>

#include "common/little_endian.h"

namespace sky {
namespace {

constexpr size_t kChannelsOffset = 22;
constexpr size_t kRateOffset = 24;
constexpr size_t kBitsOffset = 34;

// The cast keeps the low 32 bits, so the callers' limit on the file length matters.
WavLengthField LengthField(uint64_t value) {
  WavLengthField field;
  PutLittleEndian(field.data(), static_cast<uint32_t>(value), 4);
  return field;
}

struct Tag {
  size_t offset;
  const char* text;
};
constexpr Tag kTags[] = {{0, "RIFF"}, {8, "WAVE"}, {12, "fmt "}, {36, "data"}};

}  // namespace

WavHeaderBytes MakeWavHeaderTemplate(int32_t sampleRate) {
  WavHeaderBytes h{};
  for (const Tag& tag : kTags) std::memcpy(&h[tag.offset], tag.text, 4);
  PutLittleEndian(&h[16], 16, 4);  // fmt chunk size
  PutLittleEndian(&h[20], 1, 2);   // PCM
  PutLittleEndian(&h[kChannelsOffset], 1, 2);
  PutLittleEndian(&h[kRateOffset], static_cast<uint32_t>(sampleRate), 4);
  // Equal to the rate, since a frame is one byte.
  PutLittleEndian(&h[28], static_cast<uint32_t>(sampleRate), 4);  // bytes per second
  PutLittleEndian(&h[32], 1, 2);                                  // bytes per sample frame
  PutLittleEndian(&h[kBitsOffset], 8, 2);
  return h;
}

// Leaves out the 8 bytes of the RIFF tag and this field: a 1044-byte file gives 1036 here and 1000
// for the data.
WavLengthField RiffLengthField(uint64_t fileLength) { return LengthField(fileLength - 8); }

WavLengthField DataLengthField(uint64_t fileLength) {
  return LengthField(fileLength - kWavHeaderSize);
}

WavHeaderBytes MakeWavHeader(int32_t sampleRate, uint32_t dataSize) {
  WavHeaderBytes h = MakeWavHeaderTemplate(sampleRate);
  const uint64_t fileLength = kWavHeaderSize + uint64_t{dataSize};
  const WavLengthField riff = RiffLengthField(fileLength);
  const WavLengthField data = DataLengthField(fileLength);
  std::memcpy(&h[kRiffLengthOffset], riff.data(), riff.size());
  std::memcpy(&h[kDataLengthOffset], data.data(), data.size());
  return h;
}

// Fields are filled even when a tag differs, so they mean something only if tagsMatch is true.
WavHeader ParseWavHeader(const uint8_t* bytes) {
  WavHeader header;
  header.tagsMatch = true;
  for (const Tag& tag : kTags) {
    if (std::memcmp(bytes + tag.offset, tag.text, 4) != 0) header.tagsMatch = false;
  }
  header.channels = static_cast<uint16_t>(GetLittleEndian(bytes + kChannelsOffset, 2));
  header.rate = GetLittleEndian(bytes + kRateOffset, 4);
  header.bits = static_cast<uint16_t>(GetLittleEndian(bytes + kBitsOffset, 2));
  header.dataSize = GetLittleEndian(bytes + kDataLengthOffset, 4);
  return header;
}

}  // namespace sky
