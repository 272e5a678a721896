// Where the sounds lie in 8-bit samples recorded from the test server.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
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

// Waits until the 8-bit recording growing in file holds count sounds, the last one followed by a
// fifth of a second of quiet, or until deadline has passed (a loaded machine may take seconds to
// pass the sound on; the wait ends as soon as it is there).
inline void WaitForSounds(const std::filesystem::path& file, size_t count, int rate,
                          std::chrono::seconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> samples((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    const auto runs = FindRuns(samples, rate);
    if (runs.size() >= count &&
        samples.size() - runs.back().second > static_cast<size_t>(rate / 5)) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace sky::test
