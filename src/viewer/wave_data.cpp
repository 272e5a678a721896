#include "viewer/wave_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/safe_file.h"
#include "common/sample_rate.h"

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

}  // namespace

bool HeaderAccepted(const WavHeader& header) {
  if (!header.tagsMatch) return false;
  if (header.channels != 1) return false;
  if (IsSampleRate(header.rate)) return true;
  return header.bits == 8 && header.rate >= kLowestViewedRate && header.rate <= kHighestViewedRate;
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

  // Missing header bytes count as 0.
  uint8_t raw[kWavHeaderSize] = {};
  ReadAt(fd, raw, kWavHeaderSize, 0);
  const WavHeader header = ParseWavHeader(raw);
  if (!HeaderAccepted(header)) {
    ::close(fd);
    return WaveReadResult::kUnsupported;
  }
  // Never allocate for more than the file holds after the header.
  const uint64_t afterHeader = size > kWavHeaderSize ? size - kWavHeaderSize : 0;
  const size_t present = static_cast<size_t>(std::min<uint64_t>(afterHeader, header.dataSize));
  data.header = header;
  data.bytes.assign(present, 0);
  data.bytes.resize(ReadAt(fd, data.bytes.data(), present, kWavHeaderSize));
  ::close(fd);
  return WaveReadResult::kAccepted;
}

}  // namespace sky
