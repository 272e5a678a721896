// Decodes any sound file libsndfile reads into 8-bit unsigned mono samples: channels mixed, the
// rate kept when it is 11025, 22050 or 44100 and otherwise converted with libsoxr.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "recording/sample_source.h"

struct sf_private_tag;
struct soxr;

namespace sky {

// The lowest file rate taken: below it a rate conversion would turn a small file into hours of
// audio, and no recording of radio echoes is sampled that slowly.
inline constexpr int kMinimumFileRate = 1000;

class SoundFileDecoder final : public SampleSource {
 public:
  SoundFileDecoder();
  ~SoundFileDecoder() override;
  SoundFileDecoder(const SoundFileDecoder&) = delete;
  SoundFileDecoder& operator=(const SoundFileDecoder&) = delete;

  // Opens path. The output rate is the file's own when it is one of the three recording rates,
  // else targetRate (which must be one of them). On failure error names the file and the reason.
  bool Open(const std::string& path, int targetRate, std::string* error);
  int OutputRate() const { return outputRate_; }
  int FileRate() const { return fileRate_; }
  int FileChannels() const { return channels_; }
  // The file's length as its header gives it (0 when unknown).
  double DurationSeconds() const { return fileRate_ > 0 ? double(fileFrames_) / fileRate_ : 0; }

  // Source thread.
  size_t Read(uint8_t* out, size_t count) override;

 private:
  struct Blocks;
  size_t ReadConverted(uint8_t* out, size_t count);
  bool Refill();
  size_t ReadMono(float* mono, size_t frames);
  size_t ReadMixed(float* mono, size_t frames);
  void CloseAll();

  sf_private_tag* file_ = nullptr;
  soxr* resampler_ = nullptr;
  int fileRate_ = 0;
  int channels_ = 0;
  uint64_t fileFrames_ = 0;
  int outputRate_ = 0;
  // 8-bit unsigned mono at a recording rate: the file's bytes are the samples.
  bool rawBytes_ = false;
  bool fileEnded_ = false;
  bool flushed_ = false;
  // Work blocks of a fixed size, whatever the rates and channels.
  std::unique_ptr<Blocks> blocks_;
  size_t monoPos_ = 0;
  size_t monoEnd_ = 0;
  size_t convertedPos_ = 0;
  size_t convertedEnd_ = 0;
};

// Quantises a sample in -1..1 to 8-bit unsigned, 128 being silence: round half away from zero
// of sample * 128, plus 128, held within 0..255; a value beyond the 64-bit range (and NaN) gives
// 0, as the conversion through a long integer always did.
inline uint8_t QuantiseToUnsigned8(float sample) {
  const double v = static_cast<double>(sample) * 128.0;
  if (!(v < 9223372036854775808.0)) return 0;
  if (v >= 126.5) return 255;
  if (v <= -127.5) return 0;
  // |v| < 128 holds at most 24 significant bits, so the fraction is exact.
  auto whole = static_cast<int>(v);
  const double fraction = v - whole;
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return static_cast<uint8_t>(whole + 128);
}

}  // namespace sky
