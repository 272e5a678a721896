#include "platform/stdin_sample_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace sky {

size_t StdinSampleSource::Read(uint8_t* out, size_t count) {
  size_t got = 0;
  while (got < count && !ended_ && !cancelled_.load()) {
    // Waiting in short slices keeps a stop from hanging on a silent pipe.
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, 50);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      ended_ = true;
      break;
    }
    if (ready == 0) continue;
    const ssize_t n = read(fd_, out + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      break;
    }
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace sky
