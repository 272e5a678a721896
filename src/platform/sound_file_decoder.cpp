#include "platform/sound_file_decoder.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
constexpr size_t kFramesPerRead = 4096;

bool IsRecordingRate(int rate) { return rate == 11025 || rate == 22050 || rate == 44100; }
}  // namespace

uint8_t QuantiseToUnsigned8(float sample) {
  const long v = std::lround(static_cast<double>(sample) * 128.0) + 128;
  return static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
}

SoundFileDecoder::~SoundFileDecoder() { CloseAll(); }

void SoundFileDecoder::CloseAll() {
  if (resampler_) soxr_delete(resampler_);
  resampler_ = nullptr;
  if (file_) sf_close(file_);
  file_ = nullptr;
}

bool SoundFileDecoder::Open(const std::string& path, int targetRate, std::string* error) {
  CloseAll();
  if (!IsRecordingRate(targetRate)) {
    *error = "the sample rate must be 11025, 22050 or 44100";
    return false;
  }
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!file_) {
    *error = "cannot read sound file '" + path + "': " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    *error = "sound file '" + path + "' has no channels or no sample rate";
    CloseAll();
    return false;
  }
  fileRate_ = info.samplerate;
  channels_ = info.channels;
  fileFrames_ = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  outputRate_ = IsRecordingRate(fileRate_) ? fileRate_ : targetRate;
  if (outputRate_ != fileRate_) {
    soxr_error_t soxrError = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    resampler_ = soxr_create(fileRate_, outputRate_, 1, &soxrError, &io, &quality, nullptr);
    if (!resampler_) {
      *error = "cannot convert the rate of '" + path + "': " + (soxrError ? soxrError : "");
      CloseAll();
      return false;
    }
  }
  frames_.assign(kFramesPerRead * static_cast<size_t>(channels_), 0.0f);
  mono_.assign(kFramesPerRead, 0.0f);
  const double ratio = static_cast<double>(outputRate_) / fileRate_;
  converted_.assign(static_cast<size_t>(kFramesPerRead * ratio) + 64, 0.0f);
  convertedPos_ = convertedEnd_ = 0;
  fileEnded_ = flushed_ = false;
  return true;
}

// Reads the next block of the file, mixed to mono and at the output rate, into converted_.
bool SoundFileDecoder::Refill() {
  convertedPos_ = convertedEnd_ = 0;
  if (!file_ || flushed_) return false;
  size_t frames = 0;
  if (!fileEnded_) {
    frames = static_cast<size_t>(sf_readf_float(file_, frames_.data(), kFramesPerRead));
    if (frames < kFramesPerRead) fileEnded_ = true;
    for (size_t i = 0; i < frames; ++i) {
      float sum = 0;
      for (int c = 0; c < channels_; ++c) sum += frames_[i * channels_ + c];
      mono_[i] = sum / static_cast<float>(channels_);
    }
  }
  if (!resampler_) {
    std::copy_n(mono_.begin(), frames, converted_.begin());
    convertedEnd_ = frames;
    if (fileEnded_) flushed_ = true;
    return frames > 0;
  }
  size_t done = 0;
  // A null input after the end drains what the converter still holds.
  soxr_process(resampler_, fileEnded_ && frames == 0 ? nullptr : mono_.data(), frames, nullptr,
               converted_.data(), converted_.size(), &done);
  if (fileEnded_ && frames == 0 && done == 0) flushed_ = true;
  convertedEnd_ = done;
  return done > 0 || !flushed_;
}

size_t SoundFileDecoder::Read(uint8_t* out, size_t count) {
  size_t written = 0;
  while (written < count) {
    if (convertedPos_ == convertedEnd_ && !Refill()) break;
    while (written < count && convertedPos_ < convertedEnd_) {
      out[written++] = QuantiseToUnsigned8(converted_[convertedPos_++]);
    }
  }
  return written;
}

}  // namespace sky
