// Generated test audio: silence (128) with sine bursts of given start, length and amplitude.
#pragma once

#include <cstdint>
#include <vector>

#include "recording/sample_source.h"

namespace sky {

struct GeneratedBurst {
  uint64_t start = 0;   // first sample
  uint64_t length = 0;  // samples
  int amplitude = 100;  // 1..127 on the magnitude scale
  double frequency = 1000;
};

// The samples of a generated recording, as 8-bit unsigned values.
std::vector<uint8_t> GenerateBursts(int sampleRate, uint64_t totalSamples,
                                    const std::vector<GeneratedBurst>& bursts);

// Streams GenerateBursts' samples without holding them: fits recordings of any length.
class BurstGenerator final : public SampleSource {
 public:
  BurstGenerator(int sampleRate, uint64_t totalSamples, std::vector<GeneratedBurst> bursts);
  size_t Read(uint8_t* out, size_t count) override;

 private:
  uint8_t SampleAt(uint64_t index);

  int sampleRate_;
  uint64_t total_;
  std::vector<GeneratedBurst> bursts_;
  uint64_t next_ = 0;
  size_t current_ = 0;
};

}  // namespace sky
