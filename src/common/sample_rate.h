// The three sample rates the system records and views at: capture, filters and detection exist
// for these only.
#pragma once

#include <cstdint>

namespace sky {

constexpr bool IsSampleRate(int64_t rate) {
  return rate == 11025 || rate == 22050 || rate == 44100;
}

}  // namespace sky
