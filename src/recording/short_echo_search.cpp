#include "recording/short_echo_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recording/laned_dot.h"
#include "recording/peak_offset.h"

namespace sky {
namespace {

constexpr double kGuardHz = 50;      // the narrowed band reaches this far past the Doppler band
constexpr double kLengthTaus = 2.3;  // a shape weighs this many decay constants
constexpr size_t kHopsPerLength = 8;
constexpr size_t kLowPassTaps = 48;
constexpr size_t kPredictorTaps = 32;
constexpr size_t kLanes = 8;  // partial sums of the low-pass and the prediction
static_assert(kPredictorTaps % kLanes == 0);
constexpr float kPredictorStep = 0.04f;  // learns in about taps / step samples (some seconds)
// One shape, between the shortest echoes' decay and the longer ones' that the spectra find well.
constexpr double kDecayConstants[] = {0.08};
// Over the spectra's threshold: this search tries more times an hour, and plain noise must cross
// it no more often.
constexpr float kThresholdFactor = 1.4f;
constexpr double kRiseSeconds = 0.015;
constexpr double kFadePart = 0.35;      // of the window, faded out at its end
constexpr float kBroadbandFrom = 1.5f;  // broadband levels below this are plain noise
constexpr double kTeachSeconds = 3;     // the floor is first learnt over this long
constexpr double kFloorSeconds = 20;
constexpr float kBroadband = 2.4f;  // the reference this far up: clicks or a voice, not an echo
constexpr double kSettleSeconds = 0.05;  // a rise is over this long after its last match
constexpr double kLongestRise = 0.4;

// The shape of an echo: a short rise, then the decay, faded out smoothly at the window's end. A
// sudden start or end would spread a steady line over the whole band. t: the middle of a sample.
double Weight(double t, double tau, double length) {
  double w = std::exp(-t / tau);
  if (t < kRiseSeconds) w *= 0.5 - 0.5 * std::cos(M_PI * t / kRiseSeconds);
  const double fadeFrom = length * (1 - kFadePart);
  if (t > fadeFrom) w *= 0.5 + 0.5 * std::cos(M_PI * (t - fadeFrom) / (length - fadeFrom));
  return w;
}

}  // namespace

ShortEchoSearch::ShortEchoSearch(double basebandRate, double dopplerHz, float threshold,
                                 size_t span)
    : decimation_(std::max<size_t>(
          1, static_cast<size_t>(std::floor(basebandRate / (2 * (dopplerHz + kGuardHz)))))),
      rate_(basebandRate / static_cast<double>(decimation_)),
      threshold_(threshold * kThresholdFactor),
      broadbandSpan_(span) {
  for (const double tau : kDecayConstants) {
    Shape shape;
    shape.length = static_cast<size_t>(std::ceil(kLengthTaus * tau * rate_));
    shape.hop = std::max<size_t>(1, shape.length / kHopsPerLength);
    shape.threshold = threshold_;
    // The window padded to twice its length or more: frequencies closer than its resolution,
    // so that none falls far between two.
    size_t size = 2;
    while (size / 2 < shape.length) size *= 2;
    shape.fft = std::make_unique<SmallFft>(size);
    const double spacing = rate_ / static_cast<double>(size);
    const int half = static_cast<int>(std::floor(dopplerHz / spacing));
    for (int k = -half; k <= half; ++k) {
      shape.hz.push_back(static_cast<float>(k * spacing));
      shape.bins.push_back(
          static_cast<size_t>((k + static_cast<int>(size)) % static_cast<int>(size)));
    }
    for (size_t n = 0; n < shape.length; ++n) {
      shape.weights.push_back(static_cast<float>(Weight(
          (static_cast<double>(n) + 0.5) / rate_, tau, static_cast<double>(shape.length) / rate_)));
    }
    shape.windowed.assign(size / 2, {0, 0});
    shape.spectrum.assign(size, {0, 0});
    shape.floor.assign(shape.hz.size(), 0);
    capacity_ = std::max(capacity_, shape.length);
    shapes_.push_back(std::move(shape));
  }
  size_t most = 0;
  for (const Shape& s : shapes_) most = std::max(most, s.hz.size());
  power_.assign(most, 0);
  // Room for every spectrum that saw a window of a rise still followed, spectra a quarter of
  // their span apart at the closest.
  const double reach =
      static_cast<double>(capacity_ * decimation_ + 2 * span) + kLongestRise * basebandRate;
  // Blackman-windowed: flat over the Doppler band, the stopband from where a line would fold
  // into it.
  const size_t taps = decimation_ > 1 ? kLowPassTaps : 1;
  lowPass_.assign(taps, 1.0f);
  if (taps > 1) {
    const double cutoff = 0.5 / static_cast<double>(decimation_);  // of the input rate
    double sum = 0;
    for (size_t i = 0; i < taps; ++i) {
      const double x = static_cast<double>(i) - (static_cast<double>(taps) - 1) / 2;
      const double sinc = x == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * x) / (M_PI * x);
      const double phase = 2 * M_PI * static_cast<double>(i) / (static_cast<double>(taps) - 1);
      const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
      lowPass_[i] = static_cast<float>(sinc * window);
      sum += sinc * window;
    }
    for (float& h : lowPass_) h = static_cast<float>(h / sum);
  }
  inputRe_.assign(2 * taps, 0);
  inputIm_.assign(2 * taps, 0);
  predictorRe_.assign(kPredictorTaps, 0);
  predictorIm_.assign(kPredictorTaps, 0);
  pastRe_.assign(2 * kPredictorTaps, 0);
  pastIm_.assign(2 * kPredictorTaps, 0);
  broadband_.assign(static_cast<size_t>(4 * reach / static_cast<double>(span)) + 8, {0, 1.0f});
  ring_.assign(2 * capacity_, {0, 0});
  teach_ = static_cast<uint64_t>(kTeachSeconds * rate_);
}

bool ShortEchoSearch::Take(std::complex<float> value) {
  hitReady_ = false;
  ++taken_;
  const size_t taps = lowPass_.size();
  // Positions in the rings count round instead of dividing: this runs for every sample.
  const size_t put = inputAt_;
  inputAt_ = inputAt_ + 1 == taps ? 0 : inputAt_ + 1;
  inputRe_[put] = inputRe_[put + taps] = value.real();
  inputIm_[put] = inputIm_[put + taps] = value.imag();
  if (++summed_ < decimation_) return false;
  summed_ = 0;
  // The band narrowed by a low-pass whose stopband keeps the lines outside it (an aircraft's
  // far off the carrier) from folding into the Doppler band; in lanes of partial sums.
  const float* inRe = &inputRe_[put + 1];
  const float* inIm = &inputIm_[put + 1];
  const std::complex<float> x =
      WithoutSteadyLines(LanedDot<kLanes>(lowPass_.data(), inRe, inIm, taps));
  const size_t at = ringAt_;
  ring_[at] = x;
  ring_[at + capacity_] = x;
  ringAt_ = ringAt_ + 1 == capacity_ ? 0 : ringAt_ + 1;
  ++narrowed_;
  for (Shape& shape : shapes_) {
    shape.sinceHop = shape.sinceHop + 1 == shape.hop ? 0 : shape.sinceHop + 1;
    if (narrowed_ >= shape.length && shape.sinceHop == 0) Evaluate(shape);
  }
  Settle();
  return hitReady_;
}

std::complex<float> ShortEchoSearch::WithoutSteadyLines(std::complex<float> x) {
  // A line predicted from the samples before it is steady (a residual carrier): taken away, it
  // neither raises the floors around it nor hides an echo near it. The prediction learns over
  // seconds, so an echo, over in a fraction of one, is not predicted.
  constexpr size_t taps = kPredictorTaps;
  const size_t at = pastAt_;
  pastAt_ = pastAt_ + 1 == taps ? 0 : pastAt_ + 1;
  const float* pr = &pastRe_[at];  // oldest first
  const float* pi = &pastIm_[at];
  float* hr = predictorRe_.data();
  float* hi = predictorIm_.data();
  // In lanes of partial sums, which the compiler can keep in vector registers.
  float laneRe[kLanes] = {}, laneIm[kLanes] = {}, laneEnergy[kLanes] = {};
  for (size_t k = 0; k < taps; k += kLanes) {
    for (size_t l = 0; l < kLanes; ++l) {
      laneRe[l] += hr[k + l] * pr[k + l] - hi[k + l] * pi[k + l];
      laneIm[l] += hr[k + l] * pi[k + l] + hi[k + l] * pr[k + l];
      laneEnergy[l] += pr[k + l] * pr[k + l] + pi[k + l] * pi[k + l];
    }
  }
  float predictedRe = 0, predictedIm = 0, energy = 1e-6f;
  for (size_t l = 0; l < kLanes; ++l) {
    predictedRe += laneRe[l];
    predictedIm += laneIm[l];
    energy += laneEnergy[l];
  }
  const float leftRe = x.real() - predictedRe, leftIm = x.imag() - predictedIm;
  const float gainRe = kPredictorStep * leftRe / energy, gainIm = kPredictorStep * leftIm / energy;
  // Towards the prediction that would have been right: the gain times each past sample's
  // conjugate.
  for (size_t k = 0; k < taps; ++k) {
    hr[k] += gainRe * pr[k] + gainIm * pi[k];
    hi[k] += gainIm * pr[k] - gainRe * pi[k];
  }
  pastRe_[at] = pastRe_[at + taps] = x.real();
  pastIm_[at] = pastIm_[at + taps] = x.imag();
  return {leftRe, leftIm};
}

void ShortEchoSearch::Evaluate(Shape& shape) {
  const size_t newest = (ringAt_ == 0 ? capacity_ - 1 : ringAt_ - 1) + capacity_;
  const std::complex<float>* data = &ring_[newest + 1 - shape.length];
  const size_t count = shape.hz.size();
  for (size_t n = 0; n < shape.length; ++n) shape.windowed[n] = shape.weights[n] * data[n];
  shape.fft->ForwardOfHalf(shape.windowed.data(), shape.spectrum.data());
  bool silent = true;
  for (size_t k = 0; k < count; ++k) {
    power_[k] = std::norm(shape.spectrum[shape.bins[k]]);
    silent = silent && power_[k] == 0;
  }
  // Digital silence tells nothing of the noise.
  if (silent) return;
  const uint64_t teach = teach_ / shape.hop;
  if (shape.taught < teach) {
    const float weight = 1.0f / static_cast<float>(++shape.taught);
    for (size_t k = 0; k < count; ++k) shape.floor[k] += weight * (power_[k] - shape.floor[k]);
    return;
  }
  const float reference = BroadbandOver(narrowed_ - shape.length, narrowed_);
  if (reference > kBroadband) return;
  size_t best = 0;
  float bestLevel = 0;
  for (size_t k = 0; k < count; ++k) {
    const float level = power_[k] / shape.floor[k] / reference;
    if (level > bestLevel) {
      bestLevel = level;
      best = k;
    }
  }
  const float alpha = static_cast<float>(static_cast<double>(shape.hop) / rate_ / kFloorSeconds);
  for (size_t k = 0; k < count; ++k) {
    shape.floor[k] += alpha * (std::min(power_[k], 4 * shape.floor[k]) - shape.floor[k]);
  }
  if (bestLevel < shape.threshold) return;
  lastAbove_ = narrowed_;
  const float ratio = bestLevel / shape.threshold;
  if (candidate_ && ratio <= best_.level / threshold_) return;
  if (!candidate_) firstAt_ = narrowed_;
  candidate_ = true;
  // Where the line's peak lies between the frequencies beside it.
  float delta = 0;
  if (best > 0 && best + 1 < count) {
    delta = PeakOffset(power_[best - 1], power_[best], power_[best + 1], 1e-12f);
  }
  const float spacing = count > 1 ? shape.hz[1] - shape.hz[0] : 0;
  best_.hz = shape.hz[best] + delta * spacing;
  // Kept as a ratio to the search's own threshold, so that shapes of other thresholds compare.
  best_.level = ratio * threshold_;
  bestReference_ = reference;
  best_.start =
      static_cast<double>(narrowed_ - shape.length + 1) * static_cast<double>(decimation_) - 1 -
      (static_cast<double>(lowPass_.size()) - 1) / 2 - static_cast<double>(decimation_) / 2;
  bestAt_ = narrowed_;
  bestFrom_ = narrowed_ - shape.length;
}

void ShortEchoSearch::Broadband(float reference) {
  broadband_[broadbandCount_ % broadband_.size()] = {taken_, reference};
  ++broadbandCount_;
}

float ShortEchoSearch::BroadbandOver(uint64_t from, uint64_t to) const {
  // The spectra that saw any of the window, in samples given to Take, less the low-pass's
  // length, which the narrowed samples lag by up to. Their mean: a voice raises all of them,
  // plain noise only one now and then. But a click raises the few that saw it far more than
  // plain noise ever does: what it spreads over the band would pass for an echo.
  const uint64_t last = to * decimation_;
  const uint64_t first = std::max<uint64_t>(from * decimation_, lowPass_.size()) - lowPass_.size();
  float sum = 0, most = 0;
  int count = 0;
  for (size_t i = 0; i < std::min(broadbandCount_, broadband_.size()); ++i) {
    const auto& [end, level] = broadband_[i];
    if (end > first && end <= last + broadbandSpan_) {
      sum += level;
      most = std::max(most, level);
      ++count;
    }
  }
  if (most > kBroadband) return std::numeric_limits<float>::infinity();
  const float mean = count > 0 ? sum / static_cast<float>(count) : 1.0f;
  return mean < kBroadbandFrom ? 1.0f : mean;
}

void ShortEchoSearch::Settle() {
  if (!candidate_) return;
  const auto settle = static_cast<uint64_t>(kSettleSeconds * rate_);
  const auto longest = static_cast<uint64_t>(kLongestRise * rate_);
  if (narrowed_ - lastAbove_ <= settle && narrowed_ - firstAt_ <= longest) return;
  candidate_ = false;
  // The spectra that have come since may have seen a click at the window's end.
  const float reference = BroadbandOver(bestFrom_, bestAt_);
  if (best_.level / reference < threshold_) return;
  hit_ = best_;
  hit_.level /= reference / bestReference_;
  hitReady_ = true;
}

}  // namespace sky
