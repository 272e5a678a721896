// Where the sounds lie in 8-bit samples recorded from the test server.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sky::test {

// Runs of magnitude >= 30 as (first, last) sample, joining gaps shorter than 10 ms (a tone's
// zero crossings).
inline std::vector<std::pair<size_t, size_t>> FindRuns(const std::vector<uint8_t>& s, int rate) {
  std::vector<std::pair<size_t, size_t>> runs;
  const size_t join = static_cast<size_t>(rate / 100);
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i] - 128) < 30) continue;
    if (!runs.empty() && i - runs.back().second <= join) {
      runs.back().second = i;
    } else {
      runs.push_back({i, i});
    }
  }
  return runs;
}

}  // namespace sky::test
