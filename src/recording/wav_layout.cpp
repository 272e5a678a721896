/*
 * Fills in an event file's header byte by byte, so the result does not depend on the machine's
 * byte order.
 */
#include "recording/wav_layout.h"

#include <cstring>

namespace sky {
namespace {

void Put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
  const auto bytes = LittleEndian32(v);
  std::memcpy(at, bytes.data(), bytes.size());
}

}  // namespace

// Lowest byte first: 44100, which is 0xAC44, becomes 44 AC 00 00.
std::array<uint8_t, 4> LittleEndian32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

WavHeader MakeWavHeaderTemplate(int32_t sampleRate) {
  WavHeader h{};
  std::memcpy(&h[0], "RIFF", 4);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  // Length of the format fields, offsets 20 to 35; the data tag follows at 36.
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], 1);  // mono
  Put32(&h[24], static_cast<uint32_t>(sampleRate));
  Put32(&h[28], static_cast<uint32_t>(sampleRate));  // bytes per second
  Put16(&h[32], 1);                                  // bytes per sample frame
  Put16(&h[34], 8);                                  // bits per sample
  std::memcpy(&h[36], "data", 4);
  return h;
}

}  // namespace sky
