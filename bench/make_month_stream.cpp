// Writes a generated station recording to standard output as raw unsigned 8-bit mono at 11025
// samples per second, for `record --input -`: quiet receiver noise with one 0.2 s echo at second
// 10 of every minute, so a 31-day month (2 678 400 s) holds 44 640 events.
//   make-month-stream [SECONDS]   (default 2678400)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  constexpr int kRate = 11025;
  const long long seconds = argc > 1 ? std::atoll(argv[1]) : 31LL * 24 * 3600;
  if (seconds <= 0) {
    std::fprintf(stderr, "make-month-stream: SECONDS must be at least 1\n");
    return 2;
  }
  // One minute of audio, written again and again: the input repeats, the recorder's work not.
  std::vector<uint8_t> minute(60 * kRate);
  uint32_t state = 2026;
  for (auto& v : minute) {
    state = state * 1103515245 + 12345;
    v = static_cast<uint8_t>(128 + static_cast<int>((state >> 16) % 7) - 3);
  }
  for (int i = 10 * kRate; i < 10 * kRate + kRate / 5; ++i) {
    minute[i] =
        static_cast<uint8_t>(128 + std::lround(60 * std::sin(2 * M_PI * 1000.0 * i / kRate)));
  }
  for (long long done = 0; done < seconds; done += 60) {
    const long long n = std::min<long long>(60, seconds - done);
    if (std::fwrite(minute.data(), 1, static_cast<size_t>(n) * kRate, stdout) !=
        static_cast<size_t>(n) * kRate) {
      return 1;
    }
  }
  return 0;
}
