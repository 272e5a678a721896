#include "platform/sound_file_decoder.h"

#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/sample_rate.h"

namespace sky {

namespace {

// Samples read from the file and taken from the rate converter at a time. The memory this
// takes does not depend on the file's rate, channel count or claimed length.
constexpr size_t kBlockFrames = 16384;
constexpr size_t kBlockSamples = 65536;

bool IsRawUnsigned8(const SF_INFO& info) {
  const int major = info.format & SF_FORMAT_TYPEMASK;
  return info.channels == 1 && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 &&
         (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) && IsSampleRate(info.samplerate);
}

}  // namespace

struct SoundFileDecoder::Blocks {
  float interleaved[kBlockSamples];
  float mono[kBlockFrames];
  float converted[kBlockFrames];
};

SoundFileDecoder::SoundFileDecoder() = default;

SoundFileDecoder::~SoundFileDecoder() { CloseAll(); }

void SoundFileDecoder::CloseAll() {
  if (resampler_) soxr_delete(resampler_);
  resampler_ = nullptr;
  if (file_) sf_close(file_);
  file_ = nullptr;
  blocks_.reset();
}

bool SoundFileDecoder::Open(const std::string& path, int targetRate, std::string* error) {
  CloseAll();
  if (!IsSampleRate(targetRate)) {
    *error = "the sample rate must be 11025, 22050 or 44100";
    return false;
  }
  // The file's own absence or protection is told as the system tells it, not in the library's
  // wrapping of it.
  if (::access(path.c_str(), R_OK) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!file_) {
    *error = path + ": cannot be read as a sound file: " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    *error = path + ": a sound file without channels or without a sample rate";
    CloseAll();
    return false;
  }
  if (info.samplerate < kMinimumFileRate) {
    *error = path + ": the sound file claims " + std::to_string(info.samplerate) +
             " samples per second; the lowest rate taken is " + std::to_string(kMinimumFileRate);
    CloseAll();
    return false;
  }
  fileRate_ = info.samplerate;
  channels_ = info.channels;
  fileFrames_ = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  outputRate_ = IsSampleRate(fileRate_) ? fileRate_ : targetRate;
  rawBytes_ = IsRawUnsigned8(info);
  if (outputRate_ != fileRate_) {
    soxr_error_t soxrError = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    resampler_ = soxr_create(fileRate_, outputRate_, 1, &soxrError, &io, &quality, nullptr);
    if (!resampler_) {
      *error = path + ": its rate cannot be converted: " + (soxrError ? soxrError : "");
      CloseAll();
      return false;
    }
  }
  if (!rawBytes_) blocks_ = std::make_unique_for_overwrite<Blocks>();
  monoPos_ = monoEnd_ = convertedPos_ = convertedEnd_ = 0;
  fileEnded_ = flushed_ = false;
  return true;
}

// Up to frames frames of the file, mixed to mono; fewer than asked only at its end.
size_t SoundFileDecoder::ReadMono(float* mono, size_t frames) {
  if (channels_ > 1) {
    // Many channels are read in shorter steps, so that one step fits the interleaved block.
    const size_t step = std::max<size_t>(1, kBlockSamples / static_cast<size_t>(channels_));
    size_t got = 0;
    while (got < frames && !fileEnded_) got += ReadMixed(mono + got, std::min(step, frames - got));
    return got;
  }
  const auto got = static_cast<size_t>(
      std::max<sf_count_t>(0, sf_readf_float(file_, mono, static_cast<sf_count_t>(frames))));
  if (got < frames) fileEnded_ = true;
  return got;
}

size_t SoundFileDecoder::ReadMixed(float* mono, size_t frames) {
  float* interleaved = blocks_->interleaved;
  const auto got = static_cast<size_t>(
      std::max<sf_count_t>(0, sf_readf_float(file_, interleaved, static_cast<sf_count_t>(frames))));
  if (got < frames) fileEnded_ = true;
  const auto channels = static_cast<size_t>(channels_);
  for (size_t i = 0; i < got; ++i) {
    float sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    mono[i] = sum / static_cast<float>(channels_);
  }
  return got;
}

// The next samples at the output rate into converted; false once nothing more will come.
bool SoundFileDecoder::Refill() {
  convertedPos_ = convertedEnd_ = 0;
  if (!file_ || flushed_) return false;
  if (!resampler_) {
    convertedEnd_ = fileEnded_ ? 0 : ReadMono(blocks_->converted, kBlockFrames);
    if (fileEnded_) flushed_ = true;
    return convertedEnd_ > 0;
  }
  if (monoPos_ == monoEnd_ && !fileEnded_) {
    monoPos_ = 0;
    monoEnd_ = ReadMono(blocks_->mono, kBlockFrames);
  }
  size_t done = 0;
  if (monoPos_ < monoEnd_) {
    size_t taken = 0;
    soxr_process(resampler_, blocks_->mono + monoPos_, monoEnd_ - monoPos_, &taken,
                 blocks_->converted, kBlockFrames, &done);
    monoPos_ += taken;
  } else {
    // A null input after the end drains what the converter still holds.
    soxr_process(resampler_, nullptr, 0, nullptr, blocks_->converted, kBlockFrames, &done);
    if (done == 0) flushed_ = true;
  }
  convertedEnd_ = done;
  return done > 0 || !flushed_;
}

size_t SoundFileDecoder::ReadConverted(uint8_t* out, size_t count) {
  size_t written = 0;
  while (written < count) {
    if (convertedPos_ == convertedEnd_ && !Refill()) break;
    const size_t n = std::min(count - written, convertedEnd_ - convertedPos_);
    const float* in = blocks_->converted + convertedPos_;
    for (size_t i = 0; i < n; ++i) out[written + i] = QuantiseToUnsigned8(in[i]);
    written += n;
    convertedPos_ += n;
  }
  return written;
}

size_t SoundFileDecoder::Read(uint8_t* out, size_t count) {
  if (!file_) return 0;
  if (!rawBytes_) return ReadConverted(out, count);
  size_t written = 0;
  while (written < count && !fileEnded_) {
    const sf_count_t got =
        sf_read_raw(file_, out + written, static_cast<sf_count_t>(count - written));
    if (got <= 0) {
      fileEnded_ = true;
      break;
    }
    written += static_cast<size_t>(got);
  }
  return written;
}

}  // namespace sky
