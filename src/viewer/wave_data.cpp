#include "viewer/wave_data.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace sky {

namespace {

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

bool HeaderAccepted(const uint8_t (&raw)[kWaveHeaderBytes], WaveHeader& header) {
  header.channels = static_cast<uint16_t>(Le(raw + 22, 2));
  header.rate = Le(raw + 24, 4);
  header.bits = static_cast<uint16_t>(Le(raw + 34, 2));
  header.data_size = Le(raw + 40, 4);
  if (std::memcmp(raw, "RIFF", 4) != 0) return false;
  if (std::memcmp(raw + 8, "WAVE", 4) != 0) return false;
  if (std::memcmp(raw + 12, "fmt ", 4) != 0) return false;
  if (std::memcmp(raw + 36, "data", 4) != 0) return false;
  if (header.channels != 1) return false;
  if (header.rate == 0) return false;  // the duration divides by it
  const bool known_rate = header.rate == 11025 || header.rate == 22050 || header.rate == 44100;
  return known_rate || header.bits == 8;
}

WaveReadResult ReadWaveFile(const std::filesystem::path& path, WaveData& data) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
    return WaveReadResult::kNoFile;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return WaveReadResult::kOpenFailed;

  uint8_t raw[kWaveHeaderBytes] = {};
  in.read(reinterpret_cast<char*>(raw), kWaveHeaderBytes);
  WaveHeader header;
  if (!HeaderAccepted(raw, header)) return WaveReadResult::kUnsupported;

  // Never allocate for more than the file holds after the header.
  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  const std::streamoff after_header =
      end > static_cast<std::streamoff>(kWaveHeaderBytes) ? end - kWaveHeaderBytes : 0;
  const size_t present = static_cast<size_t>(
      std::min<std::streamoff>(after_header, static_cast<std::streamoff>(header.data_size)));
  data.header = header;
  data.bytes.assign(present, 0);
  in.seekg(kWaveHeaderBytes);
  in.read(reinterpret_cast<char*>(data.bytes.data()), static_cast<std::streamsize>(present));
  data.bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return WaveReadResult::kAccepted;
}

}  // namespace sky
