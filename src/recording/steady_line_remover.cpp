#include "recording/steady_line_remover.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double kSeekSeconds = 2.5;   // a spectrum spans this much at least
constexpr size_t kSteadySpectra = 10;  // the last this many must all show the line
constexpr float kFoundLevel = 8;       // over the noise of one bin, in each of them
// The line's own leak beside it, which a strong one spreads over some bins, is not another.
constexpr int kLeastApartBins = 3;
constexpr double kMeanSeconds = 1;  // the averages the line is followed by
// Averages that learn its frequency, then as many that learn its amplitude.
constexpr uint64_t kLearnMeans = 8;
constexpr float kAmplitudeStep = 0.125f;  // of the way to each average's amplitude
constexpr float kFrequencyStep = 0.03f;   // of each average's turn, into the frequency
constexpr float kMostTurn = 0.5f;         // radians of turn one average may tell
// An average that differs from the one before by more than the noise could make it, and more
// than a part of the line itself, holds something on the line that comes and goes (an echo, an
// aircraft passing): it teaches nothing. The line itself changes slowly, so one that stays as the
// one before teaches, also when it is off what was predicted: the line drifted while it was
// hidden, faded, or was learnt wrong.
constexpr float kOffNoise = 9;
constexpr float kOffLine = 0.25f;
// Averages refused one after another (a minute): then the line is no longer where it was.
constexpr int kMostRefused = 120;
constexpr float kLostLevel = 2;  // a line this low over one bin's noise is let go

size_t PowerOfTwoFor(double samples) {
  size_t size = 2;
  while (static_cast<double>(size) < samples) size *= 2;
  return size;
}

}  // namespace

SteadyLineRemover::SteadyLineRemover(double rate, double reachHz)
    : rate_(rate),
      fft_(PowerOfTwoFor(rate * kSeekSeconds)),
      size_(fft_.Size()),
      span_(2 * static_cast<size_t>(std::lround(rate * kMeanSeconds / 2))) {
  window_.resize(size_);
  double sum = 0, squares = 0;
  for (size_t i = 0; i < size_; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (static_cast<double>(i) + 0.5) /
                                          static_cast<double>(size_));
    window_[i] = static_cast<float>(w);
    sum += w;
    squares += w * w;
  }
  windowGain_ = static_cast<float>(sum * sum);
  windowNoise_ = static_cast<float>(squares);
  ring_.assign(size_, {0, 0});
  spectrum_.assign(size_, {0, 0});
  reachBins_ = std::clamp(static_cast<int>(std::floor(reachHz * static_cast<double>(size_) / rate)),
                          2, static_cast<int>(size_ / 2) - 2);
  const auto bins = static_cast<size_t>(2 * reachBins_ + 1);
  power_.assign(bins, 0);
  scratch_.assign(bins, 0);
  steady_.assign(bins * kSteadySpectra, 0);

  weights_.resize(span_);
  sum = 0;
  for (size_t i = 0; i < span_; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (static_cast<double>(i) + 0.5) /
                                          static_cast<double>(span_));
    weights_[i] = static_cast<float>(w);
    sum += w;
  }
  squares = 0;
  for (float& w : weights_) {
    w = static_cast<float>(w / sum);
    squares += static_cast<double>(w) * w;
  }
  meanNoise_ = static_cast<float>(squares);
}

std::complex<float> SteadyLineRemover::Take(std::complex<float> x) {
  ++taken_;
  ring_[ringAt_] = x;
  ringAt_ = ringAt_ + 1 == size_ ? 0 : ringAt_ + 1;
  std::complex<float> out = x;
  for (const Line& line : lines_) {
    if (line.active) out -= line.amplitude * std::complex<float>(line.turn);
  }
  const size_t half = span_ / 2;
  for (Line& line : lines_) {
    if (!line.active) continue;
    const std::complex<float> turn(line.turn);
    // The band without the other lines, turned down by this one's frequency.
    const std::complex<float> z = (out + line.amplitude * turn) * std::conj(turn);
    const size_t other = line.at < half ? line.at + half : line.at - half;
    line.sums[0] += weights_[line.at] * z;
    line.sums[1] += weights_[other] * z;
    line.turn *= line.step;
    ++line.fed;
    if (++line.at == span_) {
      line.at = 0;
      const std::complex<float> mean = line.sums[0];
      line.sums[0] = {0, 0};
      Learn(line, mean);
    } else if (line.at == half) {
      const std::complex<float> mean = line.sums[1];
      line.sums[1] = {0, 0};
      // The first of these began with the line, half a span late.
      if (line.fed > span_) Learn(line, mean);
    }
  }
  if (ringAt_ == 0) Seek();
  return out;
}

void SteadyLineRemover::Learn(Line& line, std::complex<float> mean) {
  line.turn /= std::abs(line.turn);
  ++line.means;
  const double apart = static_cast<double>(span_ / 2) / rate_;  // seconds between averages
  if (line.means <= kLearnMeans) {
    // The frequency sought is known to a part of a spectrum's resolution: how far each average
    // turns from the one before tells the rest.
    if (line.means > 1) line.turning += mean * std::conj(line.last);
    line.last = mean;
    if (line.means == kLearnMeans && std::norm(line.turning) > 0) {
      line.hz += std::arg(line.turning) / (2 * M_PI * apart);
      line.step = std::polar(1.0, 2 * M_PI * line.hz / rate_);
    }
    return;
  }
  if (line.means <= 2 * kLearnMeans) {
    line.amplitude += (mean - line.amplitude) / static_cast<float>(line.means - kLearnMeans);
    line.last = mean;
    return;
  }
  const std::complex<float> off = mean - line.amplitude;
  const float strength = std::norm(line.amplitude);
  const float noise = meanNoise_ * NoisePerSample();
  const bool settled = std::norm(mean - line.last) <= 2 * kOffNoise * noise + kOffLine * strength;
  line.last = mean;
  if (!settled) {
    if (++line.refused > kMostRefused) line.active = false;
    return;
  }
  line.refused = 0;
  if (strength > 0) {
    const float turn =
        std::clamp((off * std::conj(line.amplitude)).imag() / strength, -kMostTurn, kMostTurn);
    line.hz += static_cast<double>(kFrequencyStep * turn) / (2 * M_PI * apart);
    line.step = std::polar(1.0, 2 * M_PI * line.hz / rate_);
  }
  line.amplitude += kAmplitudeStep * off;
  if (std::norm(line.amplitude) * windowGain_ < kLostLevel * noise_) line.active = false;
}

float SteadyLineRemover::NoisePerSample() const { return noise_ / windowNoise_; }

void SteadyLineRemover::Seek() {
  for (size_t i = 0; i < size_; ++i) spectrum_[i] = window_[i] * ring_[i];
  fft_.Forward(spectrum_.data());
  const int reach = reachBins_;
  const auto bins = static_cast<size_t>(2 * reach + 1);
  const auto size = static_cast<int>(size_);
  for (int k = -reach; k <= reach; ++k) {
    power_[static_cast<size_t>(k + reach)] =
        std::norm(spectrum_[static_cast<size_t>((k + size) % size)]);
  }
  // The median bin is noise (that of an exponential variable is ln 2 of its mean); digital
  // silence tells nothing.
  std::copy(power_.begin(), power_.end(), scratch_.begin());
  const auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(bins / 2);
  std::nth_element(scratch_.begin(), middle, scratch_.end());
  if (*middle <= 0) return;
  noise_ = *middle / 0.6931472f;
  // A line drifting a little stays within a bin of where it was.
  float* row = &steady_[(spectra_ % kSteadySpectra) * bins];
  for (size_t b = 0; b < bins; ++b) {
    const float left = b > 0 ? power_[b - 1] : 0, right = b + 1 < bins ? power_[b + 1] : 0;
    row[b] = std::max({left, power_[b], right}) / noise_;
  }
  ++spectra_;
  if (spectra_ < kSteadySpectra) return;
  Line* free = nullptr;
  for (Line& line : lines_) {
    if (!line.active) free = &line;
  }
  if (free == nullptr) return;
  const double binHz = rate_ / static_cast<double>(size_);
  size_t best = 0;
  float bestLevel = kFoundLevel;
  for (size_t b = 1; b + 1 < bins; ++b) {
    float level = row[b];
    for (size_t s = 0; s < kSteadySpectra && level >= bestLevel; ++s) {
      level = std::min(level, steady_[s * bins + b]);
    }
    if (level < bestLevel) continue;
    const double hz = (static_cast<double>(b) - reach) * binHz;
    bool beside = false;
    for (const Line& line : lines_) {
      if (!line.active) continue;
      // A window's leak falls off as the sixth power of the distance.
      const float strength = std::norm(line.amplitude) * windowGain_ / noise_;
      const double apart =
          std::max(static_cast<double>(kLeastApartBins), 1.5 * std::cbrt(std::sqrt(strength)));
      beside = beside || std::abs(hz - line.hz) <= apart * binHz;
    }
    if (beside) continue;
    best = b;
    bestLevel = level;
  }
  if (best == 0) return;
  // The peak of this spectrum beside it, read between its bins.
  size_t peak = best;
  for (size_t b = best - 1; b <= best + 1; ++b) {
    if (power_[b] > power_[peak]) peak = b;
  }
  float delta = 0;
  if (peak > 0 && peak + 1 < bins) {
    const float l = std::log(power_[peak - 1] + 1e-30f);
    const float c = std::log(power_[peak] + 1e-30f);
    const float r = std::log(power_[peak + 1] + 1e-30f);
    const float den = l - 2 * c + r;
    if (den < 0) delta = std::clamp(0.5f * (l - r) / den, -0.5f, 0.5f);
  }
  *free = {};
  free->active = true;
  free->hz = (static_cast<double>(peak) - reach + delta) * binHz;
  free->step = std::polar(1.0, 2 * M_PI * free->hz / rate_);
}

size_t SteadyLineRemover::LineCount() const {
  size_t n = 0;
  for (const Line& line : lines_) n += line.active && line.means > 2 * kLearnMeans;
  return n;
}

double SteadyLineRemover::LineHz(size_t i) const {
  for (const Line& line : lines_) {
    if (line.active && line.means > 2 * kLearnMeans && i-- == 0) return line.hz;
  }
  return 0;
}

float SteadyLineRemover::LineAmplitude(size_t i) const {
  for (const Line& line : lines_) {
    if (line.active && line.means > 2 * kLearnMeans && i-- == 0) return std::abs(line.amplitude);
  }
  return 0;
}

}  // namespace sky
