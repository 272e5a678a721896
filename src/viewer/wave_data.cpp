#include "viewer/wave_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/safe_file.h"

namespace sky {

namespace {

// Reads up to size bytes at offset; returns how many were read (fewer only at the end or on
// a read error).
size_t ReadAt(int fd, uint8_t* out, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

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
  // Only a regular file: a FIFO would block the view for ever.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return WaveReadResult::kOpenFailed;
  struct stat info {};
  const uint64_t size = ::fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;

  uint8_t raw[kWaveHeaderBytes] = {};
  ReadAt(fd, raw, kWaveHeaderBytes, 0);
  WaveHeader header;
  if (!HeaderAccepted(raw, header)) {
    ::close(fd);
    return WaveReadResult::kUnsupported;
  }
  // Never allocate for more than the file holds after the header.
  const uint64_t afterHeader = size > kWaveHeaderBytes ? size - kWaveHeaderBytes : 0;
  const size_t present = static_cast<size_t>(std::min<uint64_t>(afterHeader, header.data_size));
  data.header = header;
  data.bytes.assign(present, 0);
  data.bytes.resize(ReadAt(fd, data.bytes.data(), present, kWaveHeaderBytes));
  ::close(fd);
  return WaveReadResult::kAccepted;
}

}  // namespace sky
