#include "recording/steady_line_remover.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recording/peak_offset.h"

namespace sky {
namespace {

constexpr double kSeekSeconds = 2.5;  // a spectrum spans this much at least
constexpr uint64_t kSeekEvery = 3;    // spans from one spectrum to the next
// The last this many (about half a minute) must all show the line: an echo lasts 15 s at most.
constexpr size_t kSteadySpectra = 4;
// While a line is followed the spectra only tell the noise, which changes slowly.
constexpr uint64_t kNoiseEvery = 10;
constexpr float kFoundLevel = 8;          // over the noise of one bin, in each of them
constexpr double kMeanSeconds = 1;        // the averages the line is followed by
constexpr uint64_t kLearnMeans = 8;       // averages its amplitude is first learnt from
constexpr float kAmplitudeStep = 0.125f;  // then, of the way to each average's amplitude
constexpr float kFrequencyStep = 0.03f;   // of each average's turn from the line predicted
// An average that differs from the one before by more than the noise could make it, and more than
// a part of the line itself, holds something on the line that comes and goes (an echo, an
// aircraft passing): it teaches nothing. The line changes slowly, so one that stays as the one
// before teaches, and so does one as strong as it that turned on from it a little, as that one
// turned: the line, while its frequency is still a little off.
constexpr float kOffNoise = 9;
constexpr float kOffLine = 0.25f;
constexpr float kMostTurn = 0.5f;  // radians of such a turn, and of its change from the one before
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
      span_(2 * static_cast<size_t>(std::lround(rate * kMeanSeconds / 2))),
      half_(span_ / 2) {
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

void SteadyLineRemover::Filled() {
  if (++windows_ % (line_.active ? kNoiseEvery : kSeekEvery) == 0) Seek();
}

void SteadyLineRemover::Completed(size_t which) {
  Line& line = line_;
  const std::complex<float> mean = line.sums[which];
  line.sums[which] = {0, 0};
  // The second average began with the line, half a span late.
  if (which == 0 || line.fed > span_) Learn(mean);
}

void SteadyLineRemover::Learn(std::complex<float> mean) {
  Line& line = line_;
  line.turn /= std::abs(line.turn);
  const double apart = static_cast<double>(half_) / rate_;  // seconds between averages
  const float noise = meanNoise_ * NoisePerSample();
  const std::complex<float> last = line.last, turned = mean * std::conj(last);
  const std::complex<float> turnedBefore = line.turned;
  line.last = mean;
  line.turned = turned;
  if (++line.means <= 2) return;
  // The line as it was, or as strong and turning on as it turned before (its frequency was off).
  const float change = 2 * kOffNoise * noise + kOffLine * std::norm(last);
  const float step = std::abs(mean) - std::abs(last);
  const bool same = std::norm(mean - last) <= change;
  const bool turning = step * step <= change && std::norm(turnedBefore) > 0 &&
                       std::abs(std::arg(turned)) <= kMostTurn &&
                       std::abs(std::arg(turned * std::conj(turnedBefore))) <= kMostTurn;
  if (!same && !turning) {
    if (++line.refused > kMostRefused) line.active = false;
    return;
  }
  line.refused = 0;
  // How far each average turns from the line as predicted tells how far off its frequency is.
  const float strength = std::norm(line.amplitude);
  if (strength > 0) {
    const float turn =
        std::clamp(((mean - line.amplitude) * std::conj(line.amplitude)).imag() / strength,
                   -kMostTurn, kMostTurn);
    line.hz += static_cast<double>(kFrequencyStep * turn) / (2 * M_PI * apart);
    line.step = std::polar(1.0, 2 * M_PI * line.hz / rate_);
  }
  if (line.learnt < kLearnMeans) {
    ++line.learnt;
    line.amplitude += (mean - line.amplitude) / static_cast<float>(line.learnt);
  } else {
    line.amplitude += kAmplitudeStep * (mean - line.amplitude);
  }
  if (line.learnt == kLearnMeans && std::norm(line.amplitude) * windowGain_ < kLostLevel * noise_) {
    line.active = false;
  }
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
  float* row = &steady_[(spectra_ % kSteadySpectra) * bins];
  for (size_t b = 0; b < bins; ++b) row[b] = power_[b] / noise_;
  ++spectra_;
  if (line_.active || spectra_ < kSteadySpectra) return;
  // Each bin's least level over the spectra kept: what stayed there all the time.
  float* least = scratch_.data();
  for (size_t b = 0; b < bins; ++b) {
    least[b] = row[b];
    for (size_t s = 0; s < kSteadySpectra; ++s)
      least[b] = std::min(least[b], steady_[s * bins + b]);
  }
  // A line drifting a little stays within a bin of where it was.
  const double binHz = rate_ / static_cast<double>(size_);
  size_t best = 0;
  float bestLevel = kFoundLevel;
  for (size_t b = 1; b + 1 < bins; ++b) {
    float level = std::numeric_limits<float>::infinity();
    for (size_t s = 0; s < kSteadySpectra && level >= bestLevel; ++s) {
      const float* r = &steady_[s * bins];
      level = std::min(level, std::max({r[b - 1], r[b], r[b + 1]}));
    }
    if (level < bestLevel) continue;
    best = b;
    bestLevel = level;
  }
  if (best == 0) return;
  // Its peak in the least levels, read between their bins: a signal passing in one spectrum
  // moves it nowhere.
  size_t peak = best;
  for (size_t b = best - 1; b <= best + 1; ++b) {
    if (least[b] > least[peak]) peak = b;
  }
  float delta = 0;
  if (peak > 0 && peak + 1 < bins) {
    delta = PeakOffset(least[peak - 1], least[peak], least[peak + 1], 1e-30f);
  }
  line_ = {};
  line_.active = true;
  line_.hz = (static_cast<double>(peak) - reach + delta) * binHz;
  line_.step = std::polar(1.0, 2 * M_PI * line_.hz / rate_);
}

bool SteadyLineRemover::Following() const { return line_.active && line_.learnt == kLearnMeans; }

}  // namespace sky
