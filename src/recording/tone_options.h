// The tone detector's options, as the front ends set them and the recorder takes them at the
// start of a recording; plain values, so that they travel in the published recording options.
#pragma once

#include <cstdint>
#include <string>

namespace sky {

// What a detector is set to; checked by CheckToneOptions.
struct ToneOptions {
  double toneHz = 1000;       // the carrier's audio frequency
  double thresholdDb = 11.5;  // an echo's peak over the noise floor
  double dopplerHz = 30;      // half-width of the band searched around the carrier
  double minSeconds = 0.03;   // shorter lines are not counted as echoes

  bool operator==(const ToneOptions&) const = default;
};

inline constexpr double kMinToneThresholdDb = 3;
inline constexpr double kMaxToneThresholdDb = 30;
inline constexpr double kMinDopplerHz = 5;
inline constexpr double kMaxDopplerHz = 150;
inline constexpr double kMinToneSeconds = 0;
inline constexpr double kMaxToneSeconds = 2;

// True when the options suit the sample rate; else false with what is wrong, for the user.
bool CheckToneOptions(const ToneOptions& options, int32_t sampleRate, std::string* error = nullptr);

}  // namespace sky
