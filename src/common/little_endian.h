// Unsigned integers of 1 to 4 bytes stored lowest byte first, as every binary file of the
// system holds them (WAV headers, table files, bitmaps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

// The low `bytes` bytes of value, lowest first, at at[0 .. bytes - 1].
inline void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The same appended to out.
inline void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The number stored in at[0 .. bytes - 1].
inline uint32_t GetLittleEndian(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// The number stored in image[at .. at + bytes - 1]; the caller checks that they exist.
inline uint32_t GetLittleEndian(std::string_view image, size_t at, int bytes) {
  return GetLittleEndian(reinterpret_cast<const uint8_t*>(image.data()) + at, bytes);
}

}  // namespace sky
