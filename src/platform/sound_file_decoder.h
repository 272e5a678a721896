// Decodes any sound file libsndfile reads into 8-bit unsigned mono samples: channels mixed, the
// rate kept when it is 11025, 22050 or 44100 and otherwise converted with libsoxr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sample_source.h"

struct sf_private_tag;
struct soxr;

namespace sky {

class SoundFileDecoder final : public SampleSource {
 public:
  SoundFileDecoder() = default;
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
  bool Refill();
  void CloseAll();

  sf_private_tag* file_ = nullptr;
  soxr* resampler_ = nullptr;
  int fileRate_ = 0;
  int channels_ = 0;
  uint64_t fileFrames_ = 0;
  int outputRate_ = 0;
  bool fileEnded_ = false;
  bool flushed_ = false;
  std::vector<float> frames_;
  std::vector<float> mono_;
  std::vector<float> converted_;
  size_t convertedPos_ = 0;
  size_t convertedEnd_ = 0;
};

// Quantises a sample in -1..1 to 8-bit unsigned, 128 being silence.
uint8_t QuantiseToUnsigned8(float sample);

}  // namespace sky
