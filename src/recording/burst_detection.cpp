#include "recording/burst_detection.h"

namespace sky {
namespace {

// Blocks of samples that a search skips when their largest magnitude cannot match: most of a
// second is quiet, and a block's maximum takes a few wide instructions instead of a loop with a
// branch per sample.
constexpr int32_t kSkipBlock = 64;

uint8_t BlockMax(const uint8_t* p) {
  uint8_t m = 0;
  for (int32_t k = 0; k < kSkipBlock; ++k) m = p[k] > m ? p[k] : m;
  return m;
}

// The last index k in [from, to] with magnitudes[k] > level; burstEnd keeps its value when
// there is none. Scanning from the end finds the same index as the forward rule, sooner.
void FindLastAboveLevel(const uint8_t* magnitudes, int32_t from, int32_t to, uint8_t level,
                        int32_t& burstEnd) {
  int32_t k = to;
  while (k >= from) {
    if (k - kSkipBlock + 1 >= from && BlockMax(magnitudes + k - kSkipBlock + 1) <= level) {
      k -= kSkipBlock;
      continue;
    }
    if (magnitudes[k] > level) {
      burstEnd = k;
      return;
    }
    --k;
  }
}

}  // namespace

namespace {
uint8_t Magnitude(uint8_t s) {
  // Two saturating differences, one of them 0: byte arithmetic the compiler can widen (see
  // CMakeLists.txt).
  const uint8_t above = s > 128 ? static_cast<uint8_t>(s - 128) : 0;
  const uint8_t below = s < 128 ? static_cast<uint8_t>(128 - s) : 0;
  return above | below;
}
}  // namespace

void ToMagnitudes(const uint8_t* samples, uint8_t* magnitudes, uint16_t count) {
  for (uint32_t i = 0; i < count; ++i) magnitudes[i] = Magnitude(samples[i]);
}

bool FindFirstAtLevel(const uint8_t* magnitudes, uint16_t from, uint16_t to, uint8_t level,
                      uint16_t& index) {
  uint32_t i = from;
  while (i <= to) {
    if (i + kSkipBlock - 1 <= to && BlockMax(magnitudes + i) < level) {
      i += kSkipBlock;
      continue;
    }
    if (magnitudes[i] >= level) {
      index = static_cast<uint16_t>(i);
      return true;
    }
    ++i;
  }
  return false;
}

bool FindBurst(const uint8_t* magnitudes, uint16_t from, uint16_t to, uint8_t level,
               bool pulseFilter, const PulseFilterParams& params, int32_t& burstStart,
               int32_t& burstEnd, int32_t& burstSpan) {
  burstSpan = 0;
  uint16_t first = 0;
  if (!FindFirstAtLevel(magnitudes, from, to, level, first)) return false;
  const int32_t f = first;
  const int32_t last = to;

  if (!pulseFilter) {
    burstStart = f;
    FindLastAboveLevel(magnitudes, f, last, level, burstEnd);
    burstSpan = burstEnd - burstStart + 1;
    return true;
  }

  const int32_t rest = last - f + 1;
  const int32_t wlen = rest < params.burstWindow ? rest : params.burstWindow;
  int32_t i = f;
  int32_t j = f + wlen - 1;
  uint32_t sum = 0;
  for (int32_t k = i; k <= j; ++k) sum += magnitudes[k];
  const uint32_t threshold =
      static_cast<uint32_t>(level) * static_cast<uint32_t>(wlen) / params.sensitivity;
  while (sum < threshold) {
    if (j + 1 > last) return false;
    sum = sum - magnitudes[i] + magnitudes[j + 1];
    ++i;
    ++j;
  }
  burstStart = i;
  FindLastAboveLevel(magnitudes, i, last, level, burstEnd);
  burstSpan = burstEnd - burstStart + 1;
  return true;
}

}  // namespace sky
