#include "support/burst_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sky {

BurstGenerator::BurstGenerator(int sampleRate, uint64_t totalSamples,
                               std::vector<GeneratedBurst> bursts)
    : sampleRate_(sampleRate), total_(totalSamples), bursts_(std::move(bursts)) {
  std::sort(bursts_.begin(), bursts_.end(),
            [](const GeneratedBurst& a, const GeneratedBurst& b) { return a.start < b.start; });
}

uint8_t BurstGenerator::SampleAt(uint64_t index) {
  // Samples are asked for in order, so bursts that have ended are never looked at again.
  while (current_ < bursts_.size() && bursts_[current_].start + bursts_[current_].length <= index) {
    ++current_;
  }
  for (size_t i = current_; i < bursts_.size(); ++i) {
    const auto& b = bursts_[i];
    if (b.start > index) break;
    if (index < b.start + b.length) {
      const double t = static_cast<double>(index - b.start) / sampleRate_;
      // A cosine starts the burst at its full amplitude, so its first sample is already loud.
      const double v = b.amplitude * std::cos(2 * std::numbers::pi * b.frequency * t);
      return static_cast<uint8_t>(128 + std::lround(v));
    }
  }
  return 128;
}

size_t BurstGenerator::Read(uint8_t* out, size_t count) {
  size_t n = 0;
  while (n < count && next_ < total_) out[n++] = SampleAt(next_++);
  return n;
}

std::vector<uint8_t> GenerateBursts(int sampleRate, uint64_t totalSamples,
                                    const std::vector<GeneratedBurst>& bursts) {
  BurstGenerator generator(sampleRate, totalSamples, bursts);
  std::vector<uint8_t> samples(totalSamples);
  generator.Read(samples.data(), samples.size());
  return samples;
}

}  // namespace sky
