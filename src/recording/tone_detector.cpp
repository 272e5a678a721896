#include "recording/tone_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "recording/laned_dot.h"
#include "recording/peak_offset.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sky {
namespace {

// The mixed-down band is about 689 samples a second at every usual rate: 11025 / 16.
constexpr double kBasebandTarget = 689.0625;
constexpr size_t kFrame = 64;  // baseband samples in one spectrum (about 93 ms)
constexpr size_t kFft = 128;   // the frame padded, for a finer reading of the peak
constexpr size_t kHop = 16;    // baseband samples from one spectrum to the next
constexpr int kHistory = 64;   // spectra kept per Doppler bin (about 1.5 s)
constexpr int kWarmUp = 40;    // spectra that only teach the floor
constexpr double kFloorSeconds = 20;
// Averages over longer spans find faint long echoes; each has its own threshold factor so that
// plain noise crosses each about equally rarely.
constexpr int kSpans[] = {1, 4, 16, 64};
constexpr float kSpanFactor[] = {1.0f, 0.60f, 0.30f, 0.16f};
constexpr float kHoldBelowDb = 6;          // an echo lasts while it stays within this of the start
constexpr float kReferenceMaxHz = 300;     // reference bands reach this far from the carrier
constexpr float kReferenceGapHz = 25;      // and start this far outside the Doppler band
constexpr float kNoisyReference = 2.4f;    // the reference bands this far up: broadband noise
constexpr double kLightningSeconds = 0.5;  // broadband noise shorter than this is an impulse
constexpr double kLongEchoSeconds = 1;     // echoes this long are overdense and fade deeply
constexpr int kShortHangover = 8;          // spectra below the hold that end a short echo
constexpr int kLongHangover = 30;          // and a long one, which fades and beats
constexpr int kSplitBins = 3;              // a new line this far away is another echo
constexpr float kSplitAbove = 4;           // when this much stronger than the echo followed
constexpr float kOnsetAbove = 2;           // at its onset: more than a line ever spreads this far
constexpr double kMaxEchoSeconds = 600;
// A short echo found by its shape: the spectra before it must show no line where it is.
constexpr int kQuietBefore = 16;
constexpr float kQuietLevel = 2;          // their mean level, 1 in plain noise
constexpr double kShortAfterNoise = 0.2;  // s after broadband noise, whose clicks ring a while
// Beside an aircraft's line, a short echo must stand this far over the search's threshold.
constexpr float kShortBesideLine = 2;
// An echo's line keeps its frequency; a line that drifts steadily while it lasts is an aircraft
// passing through the band (they drift by tenths of a hertz to some hertz a second).
constexpr double kDriftMinSeconds = 2.0;  // shorter lines show too little of their drift
constexpr size_t kDriftMinPoints = 24;    // firm spectra needed for a fit
constexpr double kDriftMinRate = 0.25;    // Hz a second
constexpr double kDriftMinHz = 1.5;       // over the whole line
constexpr double kDriftMaxBend = 0.35;    // the middle third off the straight line, of the step
constexpr size_t kDriftPoints = 1024;     // firm spectra kept of one line (about 24 s)
constexpr float kDriftFirmLevel = 2;      // spectra this far over the hold count
constexpr int kSummitSteps = 3;           // padded bins a drifting line may be away
// A faint aircraft fading deeply is seen in the band as pieces of line one after another, each
// too short to show its drift: pieces this long, this far apart, stepping on along one straight
// line are one.
constexpr double kPieceSeconds = 0.8;
constexpr double kPieceMinApart = 1.0;  // s from one piece to the next
constexpr double kPieceMaxApart = 15;   // s, an aircraft's slowest fading
constexpr float kPieceOffHz = 2.5;      // off the line through the two before
// Aircraft: a line followed over the band for kLineSeconds, fitted straight in time.
constexpr double kLineSeconds = 15;
constexpr float kLineLevel = 6.3f;
constexpr float kLineInlierHz = 8;
constexpr float kLineRmsHz = 4;
constexpr double kLineMinSpanSeconds = 4.5;
constexpr double kLineMinPoints = 60;
constexpr double kLineMinSlope = 0.15;  // Hz a second
constexpr double kLineMaxSlope = 25;
// A line is seen still when this many of its points lie in the last kLineFreshSeconds: not one
// stray peak near it, such as an echo's onset spreads over the band.
constexpr double kLineFreshSeconds = 2;
constexpr double kLineFreshPoints = 6;
// A line unseen this long is lost; one followed longer is kept as long as it was followed, up to
// kLineKeptSeconds, while it would be near the band: a faint aircraft fades deeply for many
// seconds, but goes on drifting as it did.
constexpr double kLineLostSeconds = 12;
constexpr double kLineKeptSeconds = 30;
constexpr float kAircraftOnLineHz = 6;
constexpr double kLeakMargin = 2.5;  // for the line's fading between spectra
// The line's frequency is known to about this part of a spectrum's resolution: its leak is
// reckoned as if it were that much nearer.
constexpr double kLinePlaceBins = 0.15;
constexpr double kMaskingBins = 3;  // resolutions from a line beyond which it masks nothing
// Where a followed line spreads more than this part of the noise, the floor is not taught.
constexpr double kFloorLeakPart = 0.1;
constexpr double kFloorPlaceBins = 0.5;  // the line may be that far from where it is expected
// A line this far over its smoothed level came on within this spectrum, and spreads this part
// of its level over the bins beside it.
constexpr float kOnsetRise = 2;
constexpr float kOnsetSpread = 0.5f;
constexpr int kFitEvery = 16;
constexpr size_t kBlock = 4096;  // samples mixed down at a time
constexpr size_t kLanes = 4;     // partial sums of the low-pass
// Where within its first and last spectra an echo starts and ends, as parts of a frame.
constexpr double kStartBefore = 0.30;
constexpr double kEndAfter = 0.20;

// The power a tone leaks to a frequency d resolutions (sample rate over frame length) away from
// it in a Hann-windowed spectrum, as a part of its own: the main lobe exactly, and beyond one and
// a half resolutions the envelope of the side lobes, not their zeros, which a tone a little off
// its expected place would fill.
double WindowLeak(double d) {
  if (d < 1e-6) return 1;
  if (d > 1.5) {
    const double bound = 1 / (M_PI * d * (d * d - 1));
    return std::max(bound * bound, 1e-3);
  }
  if (std::abs(d - 1) < 1e-4) return 0.25;  // the limit there
  const double x = M_PI * d;
  const double amplitude = std::sin(x) / x / (1 - d * d);
  return amplitude * amplitude;
}

int DecimationFor(int32_t rate) {
  return std::max(1, static_cast<int>(std::lround(rate / kBasebandTarget)));
}

}  // namespace

bool CheckToneOptions(const ToneOptions& o, int32_t sampleRate, std::string* error) {
  auto range = [error](const char* what, double v, double lo, double hi, const char* unit) {
    if (error) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %g %s is outside %g..%g %s", what, v, unit, lo, hi,
                    unit);
      *error = text;
    }
    return false;
  };
  const double top = sampleRate / 2.0 - 400;
  if (!(o.toneHz >= 200 && o.toneHz <= top)) {
    return range("the tone", o.toneHz, 200, top, "Hz");
  }
  if (!(o.thresholdDb >= kMinToneThresholdDb && o.thresholdDb <= kMaxToneThresholdDb)) {
    return range("the tone threshold", o.thresholdDb, kMinToneThresholdDb, kMaxToneThresholdDb,
                 "dB");
  }
  if (!(o.dopplerHz >= kMinDopplerHz && o.dopplerHz <= kMaxDopplerHz)) {
    return range("the Doppler half-width", o.dopplerHz, kMinDopplerHz, kMaxDopplerHz, "Hz");
  }
  if (!(o.minSeconds >= kMinToneSeconds && o.minSeconds <= kMaxToneSeconds)) {
    return range("the shortest echo", o.minSeconds, kMinToneSeconds, kMaxToneSeconds, "s");
  }
  return true;
}

const char* EchoClassName(EchoClass kind) {
  switch (kind) {
    case EchoClass::kUnderdense:
      return "underdense";
    case EchoClass::kOverdense:
      return "overdense";
    case EchoClass::kAircraft:
      return "aircraft";
    case EchoClass::kLightning:
      return "lightning";
    case EchoClass::kBurst:
      return "burst";
    case EchoClass::kOther:
      break;
  }
  return "other";
}

static ToneOptions Checked(const ToneOptions& options, int32_t rate) {
  if (std::string error; !CheckToneOptions(options, rate, &error)) {
    throw std::invalid_argument(error);
  }
  return options;
}

ToneDetector::ToneDetector(const ToneOptions& options, int32_t sampleRate)
    : options_(Checked(options, sampleRate)),
      rate_(sampleRate),
      decimation_(DecimationFor(sampleRate)),
      basebandRate_(static_cast<double>(sampleRate) / decimation_),
      binHz_(basebandRate_ / kFft),
      shortSearch_(basebandRate_, options_.dopplerHz,
                   std::pow(10.0f, static_cast<float>(options_.thresholdDb) / 10), kFrame),
      // Lines whose spread in the spectra (two resolutions) reaches the Doppler band.
      steadyLines_(basebandRate_, options_.dopplerHz + 2 * basebandRate_ / kFrame),
      fft_(kFft) {
  // Three running sums of one decimation length each: a smooth low-pass whose zeros fall on
  // every multiple of the baseband rate, where the aliases would land on the carrier.
  const int d = decimation_;
  std::vector<float> box(static_cast<size_t>(d), 1.0f / static_cast<float>(d));
  kernel_ = box;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> next(kernel_.size() + box.size() - 1, 0.0f);
    for (size_t i = 0; i < kernel_.size(); ++i) {
      for (size_t j = 0; j < box.size(); ++j) next[i + j] += kernel_[i] * box[j];
    }
    kernel_ = next;
  }
  omega_ = 2.0 * M_PI * options_.toneHz / sampleRate;
  mixedRe_.assign(kernel_.size() - 1 + kBlock, 0);
  mixedIm_.assign(kernel_.size() - 1 + kBlock, 0);
  tableCos_.resize(kBlock);
  tableSin_.resize(kBlock);
  for (size_t i = 0; i < kBlock; ++i) {
    tableCos_[i] = static_cast<float>(std::cos(omega_ * static_cast<double>(i)));
    tableSin_[i] = static_cast<float>(-std::sin(omega_ * static_cast<double>(i)));
  }

  hann_.resize(kFrame);
  for (size_t i = 0; i < kFrame; ++i) {
    hann_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / kFrame));
  }
  baseband_.assign(kFrame, {0, 0});
  windowed_.assign(kFrame, {0, 0});
  spectrum_.assign(kFft, {0, 0});
  power_.assign(kFft, 0);
  floor_.assign(kFft, 0);
  smoothed_.assign(kFft, 0);
  besideLine_.assign(kFft, 0);
  inWindow_.assign(kFft, 0);
  // Bins from the lowest frequency to the highest.
  for (int k = -static_cast<int>(kFft / 2) + 1; k < static_cast<int>(kFft / 2); ++k) {
    const double hz = k * binHz_;
    const size_t bin = static_cast<size_t>((k + static_cast<int>(kFft)) % static_cast<int>(kFft));
    if (std::abs(hz) <= options_.dopplerHz + binHz_ / 2) windowBins_.push_back(bin);
    inWindow_[bin] = std::abs(hz) <= options_.dopplerHz + binHz_ / 2 ? 1 : 0;
    // Every other bin: the padded spectrum's neighbours say nearly the same.
    if (std::abs(hz) >= options_.dopplerHz + kReferenceGapHz && std::abs(hz) <= kReferenceMaxHz &&
        k % 2 == 0) {
      referenceBins_.push_back(bin);
    }
  }
  scratch_.assign(referenceBins_.size(), 0);
  driftHz_.assign(kDriftPoints, 0);
  driftFrame_.assign(kDriftPoints, 0);
  driftScratch_.assign(kDriftPoints, 0);
  history_.assign(windowBins_.size() * kHistory, 0);
  sums_.assign(windowBins_.size() * 3, 0);
  startLevel_ = std::pow(10.0f, static_cast<float>(options_.thresholdDb) / 10);
  holdLevel_ = std::pow(10.0f, static_cast<float>(options_.thresholdDb - kHoldBelowDb) / 10);
  lineFrames_ = static_cast<int64_t>(kLineSeconds * basebandRate_ / kHop);
  linesSeen_.assign(static_cast<size_t>(lineFrames_), 0);
  lineHz_.assign(static_cast<size_t>(lineFrames_) * kLinesPerFrame,
                 std::numeric_limits<float>::quiet_NaN());
}

uint64_t ToneDetector::LongestCloseDelay() const {
  return static_cast<uint64_t>((kLongHangover + 8) * kHop + 2 * kFrame) *
             static_cast<uint64_t>(decimation_) +
         kernel_.size();
}

uint64_t ToneDetector::LongestStartDelay() const {
  return static_cast<uint64_t>((2 * kHistory + 4) * kHop + 2 * kFrame) *
             static_cast<uint64_t>(decimation_) +
         kernel_.size();
}

void ToneDetector::Process(const uint8_t* samples, size_t count) {
  happeningCount_ = 0;
  while (count > 0) {
    const size_t n = std::min(count, kBlock);
    MixBlock(samples, n);
    samples += n;
    count -= n;
  }
}

void ToneDetector::MixBlock(const uint8_t* samples, size_t n) {
  // Mixed down by the carrier: the oscillator of this block is its first sample's phase turned
  // on by the table, so each sample costs a few multiplications that the compiler can widen.
  const size_t taps = kernel_.size();
  const float cb = static_cast<float>(std::cos(phase_));
  const float sb = static_cast<float>(-std::sin(phase_));
  float* re = mixedRe_.data() + taps - 1;
  float* im = mixedIm_.data() + taps - 1;
  const float* ct = tableCos_.data();
  const float* st = tableSin_.data();
  for (size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(samples[i]) - 128.0f;
    re[i] = x * (cb * ct[i] - sb * st[i]);
    im[i] = x * (sb * ct[i] + cb * st[i]);
  }
  phase_ = std::fmod(phase_ + omega_ * static_cast<double>(n), 2 * M_PI);
  // Every decimation-th sample ends a span of the low-pass; the kernel is symmetric, so it runs
  // forward over the span.
  const float* h = kernel_.data();
  const uint64_t first = taken_;
  const auto d = static_cast<uint64_t>(decimation_);
#if defined(__SSE2__)
  // LanedDot's sums in vector registers: each lane adds its products in the same order
  // (the last few taps into the first lanes, the empty lanes adding zeros), and the lanes are
  // added from zero up one after another, so every output keeps its last bit.
  const size_t whole = taps - taps % kLanes;
  const size_t rest = taps - whole;
  float tail[kLanes] = {};
  for (size_t l = 0; l < rest; ++l) tail[l] = h[whole + l];
  const __m128 hTail = _mm_loadu_ps(tail);
  // rest floats from p into the low lanes, zeros above: never a read past the span.
  auto loadRest = [rest](const float* p) {
    switch (rest) {
      case 0:
        return _mm_setzero_ps();
      case 1:
        return _mm_setr_ps(p[0], 0, 0, 0);
      case 2:
        return _mm_setr_ps(p[0], p[1], 0, 0);
      default:
        return _mm_setr_ps(p[0], p[1], p[2], 0);
    }
  };

  for (size_t i = static_cast<size_t>((d - 1 - first % d) % d); i < n; i += d) {
    const float* wr = mixedRe_.data() + i;
    const float* wi = mixedIm_.data() + i;
    __m128 accRe = _mm_setzero_ps(), accIm = _mm_setzero_ps();
    for (size_t k = 0; k < whole; k += kLanes) {
      const __m128 hk = _mm_loadu_ps(h + k);
      accRe = _mm_add_ps(accRe, _mm_mul_ps(hk, _mm_loadu_ps(wr + k)));
      accIm = _mm_add_ps(accIm, _mm_mul_ps(hk, _mm_loadu_ps(wi + k)));
    }
    accRe = _mm_add_ps(accRe, _mm_mul_ps(hTail, loadRest(wr + whole)));
    accIm = _mm_add_ps(accIm, _mm_mul_ps(hTail, loadRest(wi + whole)));
    // Lane by lane, the real and imaginary sums side by side: [re0 im0 re1 im1], [re2 im2 ..].
    const __m128 low = _mm_unpacklo_ps(accRe, accIm);
    const __m128 high = _mm_unpackhi_ps(accRe, accIm);
    __m128 sum = _mm_add_ps(_mm_setzero_ps(), low);
    sum = _mm_add_ps(sum, _mm_movehl_ps(low, low));
    sum = _mm_add_ps(sum, high);
    sum = _mm_add_ps(sum, _mm_movehl_ps(high, high));
    float both[4];
    _mm_storeu_ps(both, sum);
    taken_ = first + i + 1;
    TakeBaseband({both[0], both[1]});
  }
#else
  for (size_t i = static_cast<size_t>((d - 1 - first % d) % d); i < n; i += d) {
    taken_ = first + i + 1;
    TakeBaseband(LanedDot<kLanes>(h, mixedRe_.data() + i, mixedIm_.data() + i, taps));
  }
#endif
  taken_ = first + n;
  std::memmove(mixedRe_.data(), mixedRe_.data() + n, (taps - 1) * sizeof(float));
  std::memmove(mixedIm_.data(), mixedIm_.data() + n, (taps - 1) * sizeof(float));
}

void ToneDetector::TakeBaseband(std::complex<float> raw) {
  const std::complex<float> value = steadyLines_.Take(raw);
  if (shortSearch_.Take(value)) {
    shortHit_ = true;
    shortHitFound_ = shortSearch_.LastHit();
  }
  baseband_[basebandCount_ % kFrame] = value;
  ++basebandCount_;
  if (basebandCount_ >= kFrame && (basebandCount_ - kFrame) % kHop == 0) Frame();
}

double ToneDetector::FrameCentre(int64_t frame) const {
  // The centre of the frame's baseband samples, each the centre of its filter's span.
  const double centre = static_cast<double>(frame) * kHop + kFrame / 2.0 - 0.5;
  return (centre + 1) * decimation_ - 1 - (static_cast<double>(kernel_.size()) - 1) / 2;
}

bool ToneDetector::BeyondBand(float hz) const {
  return std::abs(hz) > options_.dopplerHz + binHz_ / 2;
}

float ToneDetector::BinHz(size_t fftBin) const {
  const int k = fftBin < kFft / 2 ? static_cast<int>(fftBin)
                                  : static_cast<int>(fftBin) - static_cast<int>(kFft);
  return static_cast<float>(k * binHz_);
}

float ToneDetector::PeakHz(size_t fftBin) const {
  const float delta = PeakOffset(power_[(fftBin + kFft - 1) % kFft], power_[fftBin],
                                 power_[(fftBin + 1) % kFft], 1e-12f);
  return BinHz(fftBin) + delta * static_cast<float>(binHz_);
}

size_t ToneDetector::Summit(size_t fftBin) const {
  // A drifting line leaves the bin followed through its neighbours: climb to where it is now.
  for (int step = 0; step < kSummitSteps; ++step) {
    const size_t up = (fftBin + 1) % kFft, down = (fftBin + kFft - 1) % kFft;
    const size_t next = power_[up] > power_[down] ? up : down;
    if (power_[next] <= power_[fftBin]) break;
    fftBin = next;
  }
  return fftBin;
}

int64_t ToneDetector::AverageableSpan() const {
  // Spans that reach back into the last echo would find it again.
  return std::min(frame_ - kWarmUp + 1, open_ ? frame_ + 1 : frame_ - lastClose_);
}

float ToneDetector::Average(size_t w, int span) const {
  if (AverageableSpan() < span) return 0;
  if (span == 1) return history_[w * kHistory + static_cast<size_t>(frame_ % kHistory)];
  const size_t which = span == 4 ? 0 : span == 16 ? 1 : 2;
  return sums_[w * 3 + which] / static_cast<float>(span);
}

void ToneDetector::Report(ToneHappening::Kind kind, const ToneFinding& finding) {
  if (happeningCount_ == happenings_.size()) {
    ++lostHappenings_;
    return;
  }
  happenings_[happeningCount_++] = {kind, finding};
}

void ToneDetector::Frame() {
  ++frame_;
  const bool shortHit = shortHit_;
  shortHit_ = false;
  const size_t first = basebandCount_ % kFrame;  // the oldest sample of the frame
  for (size_t i = 0; i < kFrame; ++i) windowed_[i] = hann_[i] * baseband_[(first + i) % kFrame];
  static_assert(kFft == 2 * kFrame);
  fft_.ForwardOfHalf(windowed_.data(), spectrum_.data());
  for (size_t k = 0; k < kFft; ++k) power_[k] = std::norm(spectrum_[k]);

  // Digital silence (a card read before anything plays into it, a muted input) tells nothing of
  // the noise: the floor is learnt from the first spectra with sound and kept through a silence.
  const bool silent = std::all_of(power_.begin(), power_.end(), [](float p) { return p == 0; });
  if (taught_ < kWarmUp) {
    if (silent) return;
    const float weight = 1.0f / static_cast<float>(++taught_);
    for (size_t k = 0; k < kFft; ++k) floor_[k] += weight * (power_[k] - floor_[k]);
    return;
  }

  // The reference bands' median level over their floors: 1 in plain noise (the median of an
  // exponential variable is ln 2 of its mean).
  // Only the levels above the median of plain noise can move the reference from 1, so they alone
  // are kept (without a branch: in noise they are half of all, at random) and the median is
  // sought among them, when it lies there at all. It is the same value a search over all finds.
  constexpr float kNoiseMedian = 0.6931472f;
  const size_t count = referenceBins_.size();
  size_t above = 0;
  for (size_t i = 0; i < count; ++i) {
    const float level = power_[referenceBins_[i]] / floor_[referenceBins_[i]];
    scratch_[above] = level;
    above += !(level / kNoiseMedian <= 1.0f);
  }
  const size_t rank = count / 2;  // of the median, counted from the lowest level
  const size_t below = count - above;
  float reference = 1.0f;
  if (below <= rank) {
    const auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(rank - below);
    std::nth_element(scratch_.begin(), middle,
                     scratch_.begin() + static_cast<std::ptrdiff_t>(above));
    reference = std::max(1.0f, *middle / kNoiseMedian);
  }
  shortSearch_.Broadband(reference);

  float rawPeak = 0;
  const auto slot = static_cast<size_t>(frame_ % kHistory);
  const bool recount = frame_ % kHistory == 0;  // against the running sums' rounding
  for (size_t w = 0; w < windowBins_.size(); ++w) {
    const float z = power_[windowBins_[w]] / floor_[windowBins_[w]];
    rawPeak = std::max(rawPeak, z);
    float* h = &history_[w * kHistory];
    float* sum = &sums_[w * 3];
    const float v = z / reference;
    sum[0] += v - h[(slot + kHistory - 4) % kHistory];
    sum[1] += v - h[(slot + kHistory - 16) % kHistory];
    sum[2] += v - h[slot];
    h[slot] = v;
    if (recount) {
      sum[0] = sum[1] = sum[2] = 0;
      for (int i = 0; i < kHistory; ++i) {
        const float x = h[(slot + kHistory - static_cast<size_t>(i)) % kHistory];
        if (i < 4) sum[0] += x;
        if (i < 16) sum[1] += x;
        sum[2] += x;
      }
    }
  }
#if defined(__SSE2__)
  // Four bins at a time, the same products, quotients and sums as the plain loop.
  static_assert(kFft % 4 == 0);
  const __m128 keep = _mm_set1_ps(0.7f), take = _mm_set1_ps(0.3f);
  const __m128 ref = _mm_set1_ps(reference);
  for (size_t k = 0; k < kFft; k += 4) {
    const __m128 level = _mm_div_ps(
        _mm_div_ps(_mm_mul_ps(take, _mm_loadu_ps(&power_[k])), _mm_loadu_ps(&floor_[k])), ref);
    _mm_storeu_ps(&smoothed_[k], _mm_add_ps(_mm_mul_ps(keep, _mm_loadu_ps(&smoothed_[k])), level));
  }
#else
  for (size_t k = 0; k < kFft; ++k) {
    smoothed_[k] = 0.7f * smoothed_[k] + 0.3f * power_[k] / floor_[k] / reference;
  }
#endif
  reference_ = reference;

  Interference(reference, rawPeak);
  FollowAircraft();
  if (open_) {
    FollowEcho();
  } else {
    const float start = startLevel_;
    float best = 1;
    size_t bestBin = 0;
    bool found = false;
    // The long spans would gather a drifting aircraft's line from the bins it passed.
    const size_t spans = AircraftInBand() ? 2 : std::size(kSpans);
    // Average's values, with the spans it may take reckoned once for the whole band.
    const int64_t have = AverageableSpan();
    const float* latest = &history_[static_cast<size_t>(frame_ % kHistory)];
    float levelFor[std::size(kSpans)];
    for (size_t s = 0; s < spans; ++s) levelFor[s] = start * kSpanFactor[s];
    for (size_t w = 0; w < windowBins_.size(); ++w) {
      const float masking = AircraftMasking(BinHz(windowBins_[w]));
      for (size_t s = 0; s < spans; ++s) {
        float average = 0;
        if (have >= kSpans[s]) {
          average =
              s == 0 ? latest[w * kHistory] : sums_[w * 3 + s - 1] / static_cast<float>(kSpans[s]);
        }
        const float ratio = average / (levelFor[s] * masking);
        if (ratio >= best) {
          best = ratio;
          bestBin = w;
          found = true;
        }
      }
    }
    if (found) OpenEcho(bestBin);
  }
  if (shortHit && !open_ && !noisy_) OpenShortEcho(shortHitFound_);
  if (!silent) UpdateFloor(reference);
}

void ToneDetector::UpdateFloor(float reference) {
  // Broadband noise teaches the floor nothing, unless it lasts: then the receiver's noise rose.
  const bool lasting =
      noisy_ && static_cast<double>(frame_ - noisyFirst_) * kHop / basebandRate_ > 5.0;
  if (reference > kNoisyReference && !lasting) return;
  const float alpha = static_cast<float>(kHop / basebandRate_ / kFloorSeconds);
  // Nor do the bins an aircraft's line spreads to, which its masking stands for while it is
  // near: learnt, the line would stand in the floor for a minute after it passed and hide the
  // echoes behind it.
  const double resolution = basebandRate_ / kFrame;
  const auto reach = static_cast<long>(std::ceil(kMaskingBins * resolution / binHz_));
  std::fill(besideLine_.begin(), besideLine_.end(), 0);
  bool anyBeside = false;
  for (const LineNow& line : lineNow_) {
    if (!line.active) continue;
    const long centre = std::lround(line.hz / binHz_);
    for (long j = centre - reach; j <= centre + reach; ++j) {
      const auto k = static_cast<size_t>((j % static_cast<long>(kFft) + static_cast<long>(kFft)) %
                                         static_cast<long>(kFft));
      const double d = std::abs(BinHz(k) - line.hz) / resolution;
      if (d <= kMaskingBins &&
          line.level * WindowLeak(std::max(0.0, d - kFloorPlaceBins)) > kFloorLeakPart) {
        besideLine_[k] = 1;
        anyBeside = true;
      }
    }
  }
  // Every bin is taught below, four at a time; those that keep their floor (the open echo's
  // band, and the bins beside a line) get it back afterwards.
  size_t keptBin[kFft];
  float keptFloor[kFft];
  size_t kept = 0;
  if (open_ || anyBeside) {
    for (size_t k = 0; k < kFft; ++k) {
      if ((open_ && inWindow_[k]) || besideLine_[k]) {
        keptBin[kept] = k;
        keptFloor[kept++] = floor_[k];
      }
    }
  }
  float* floor = floor_.data();
  const float* power = power_.data();
#if defined(__SSE2__)
  static_assert(kFft % 4 == 0);
  // minps(4 f, p) is std::min(p, 4 f), NaN included; the same products and sums as below.
  const __m128 rate = _mm_set1_ps(alpha), four = _mm_set1_ps(4.0f);
  for (size_t k = 0; k < kFft; k += 4) {
    const __m128 f = _mm_loadu_ps(floor + k);
    const __m128 bounded = _mm_min_ps(_mm_mul_ps(four, f), _mm_loadu_ps(power + k));
    _mm_storeu_ps(floor + k, _mm_add_ps(f, _mm_mul_ps(rate, _mm_sub_ps(bounded, f))));
  }
#else
  for (size_t k = 0; k < kFft; ++k)
    floor[k] += alpha * (std::min(power[k], 4 * floor[k]) - floor[k]);
#endif
  for (size_t i = 0; i < kept; ++i) floor[keptBin[i]] = keptFloor[i];
}

void ToneDetector::Interference(float reference, float rawPeak) {
  const float start = startLevel_;
  if (reference > kNoisyReference) {
    if (!noisy_) {
      noisy_ = true;
      noisyFirst_ = frame_;
      noisyPeak_ = 0;
      noisyRawPeak_ = 0;
    }
    noisyLast_ = frame_;
    noisyEndSample_ = FrameCentre(frame_) + static_cast<double>(kFrame) * decimation_ / 2;
    noisyPeak_ = std::max(noisyPeak_, reference);
    noisyRawPeak_ = std::max(noisyRawPeak_, rawPeak);
    return;
  }
  if (!noisy_ || frame_ - noisyLast_ <= 4) return;
  noisy_ = false;
  // Noise that would not have been taken for an echo is not worth a line; and a strong echo's
  // clipping spreads over the band too, which is the echo, not interference.
  if (noisyRawPeak_ < start || open_ ||
      (noisyLast_ >= lastClose_ - 4 && lastClose_ >= noisyFirst_)) {
    return;
  }
  ToneFinding f;
  const double frameSamples = static_cast<double>(kFrame) * decimation_;
  f.startSample = static_cast<uint64_t>(std::max(0.0, FrameCentre(noisyFirst_) - frameSamples / 2));
  f.endSample = static_cast<uint64_t>(std::max(0.0, FrameCentre(noisyLast_) + frameSamples / 2));
  f.peakSnrDb = 10 * std::log10(noisyRawPeak_);
  f.dopplerHz = 0;
  const double seconds = static_cast<double>(f.endSample - f.startSample) / rate_;
  f.kind = seconds <= kLightningSeconds ? EchoClass::kLightning : EchoClass::kBurst;
  f.kept = false;
  Report(ToneHappening::Kind::kRejected, f);
}

void ToneDetector::FollowAircraft() {
  // The strongest few lines of this spectrum, each a local peak, a few bins apart.
  float* slot = &lineHz_[static_cast<size_t>(frame_ % lineFrames_) * kLinesPerFrame];
  float level[kLinesPerFrame] = {};
  for (size_t j = 0; j < kLinesPerFrame; ++j) slot[j] = std::numeric_limits<float>::quiet_NaN();
  for (size_t k = 0; k < kFft; ++k) {
    const float v = smoothed_[k];
    if (v < kLineLevel || std::abs(BinHz(k)) > kReferenceMaxHz) continue;
    if (v < smoothed_[(k + 1) % kFft] || v < smoothed_[(k + kFft - 1) % kFft]) continue;
    size_t weakest = 0;
    for (size_t j = 1; j < kLinesPerFrame; ++j) {
      if (level[j] < level[weakest]) weakest = j;
    }
    if (v <= level[weakest]) continue;
    level[weakest] = v;
    // Over the floor, the line's peak leans away from bins whose floor is high (a residual
    // carrier's): read it where its power peaks.
    slot[weakest] = PeakHz(Summit(k));
  }
  bool seen = false;
  for (size_t j = 0; j < kLinesPerFrame; ++j) seen = seen || !std::isnan(slot[j]);
  linesSeen_[static_cast<size_t>(frame_ % lineFrames_)] = seen;
  for (Line& line : lines_) {
    if (!line.active) continue;
    for (size_t j = 0; j < kLinesPerFrame; ++j) {
      if (!std::isnan(slot[j]) && std::abs(slot[j] - Predicted(line, frame_)) <= kLineInlierHz) {
        line.peakSnr = std::max(line.peakSnr, level[j]);
      }
    }
  }
  if (frame_ % kFitEvery == 0) {
    for (Line& line : lines_) {
      if (line.active) FitLine(line);
    }
    for (Line& line : lines_) {
      if (!line.active) {
        FitLine(line);
        break;
      }
    }
  }
  MeasureLines();
}

void ToneDetector::MeasureLines() {
  for (size_t i = 0; i < lines_.size(); ++i) {
    lineNow_[i] = {};
    if (!lines_[i].active) continue;
    const double hz = Predicted(lines_[i], frame_);
    lineNow_[i] = {true, hz, LineLevel(hz), LineLevel(hz, power_.data(), reference_)};
  }
}

double ToneDetector::Predicted(const Line& line, int64_t frame) const {
  return line.offset + line.slope * static_cast<double>(frame);
}

bool ToneDetector::Claimed(const Line* except, int64_t frame, float hz) const {
  for (const Line& other : lines_) {
    if (&other != except && other.active &&
        std::abs(hz - Predicted(other, frame)) <= kLineInlierHz) {
      return true;
    }
  }
  return false;
}

void ToneDetector::FitLine(Line& line) {
  // A line is taken for an aircraft once it has been seen outside the Doppler band (where no
  // echo can be) drifting for a while; from then on it is followed through the band too, each
  // point near where the line is expected.
  const double framesPerSecond = basebandRate_ / kHop;
  const int64_t oldest = std::max<int64_t>(kWarmUp, frame_ - lineFrames_ + 1);
  const float outside = static_cast<float>(options_.dopplerHz) + 5;
  double slope = line.slope, offset = line.offset;
  int64_t firstIn = 0, lastIn = 0;
  bool fitted = false;
  // Finding a new line, only points outside the band start it (pass 0); its fit then takes
  // the points near it inside the band too, as long as a good part of them lie outside.
  auto usable = [&](int64_t t, float hz, bool gated) {
    if (std::isnan(hz)) return false;
    if (!line.active && (!gated && std::abs(hz) < outside)) return false;
    if (!line.active && Claimed(&line, t, hz)) return false;
    return !gated || std::abs(hz - (offset + slope * static_cast<double>(t))) <= kLineInlierHz;
  };
  double outsideCount = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const bool gated = pass == 1 || line.active;
    double st = 0, sf = 0, stt = 0, stf = 0, count = 0, fresh = 0;
    outsideCount = 0;
    int64_t lo = std::numeric_limits<int64_t>::max(), hi = -1;
    for (int64_t t = oldest; t <= frame_; ++t) {
      if (!linesSeen_[static_cast<size_t>(t % lineFrames_)]) continue;  // no point to use
      const float* slot = &lineHz_[static_cast<size_t>(t % lineFrames_) * kLinesPerFrame];
      for (size_t j = 0; j < kLinesPerFrame; ++j) {
        if (!usable(t, slot[j], gated)) continue;
        const double x = static_cast<double>(t - frame_);
        st += x;
        sf += slot[j];
        stt += x * x;
        stf += x * slot[j];
        ++count;
        if (static_cast<double>(frame_ - t) <= kLineFreshSeconds * framesPerSecond) ++fresh;
        if (std::abs(slot[j]) >= outside) ++outsideCount;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
      }
    }
    if (count < (line.active ? kLineMinPoints / 2 : kLineMinPoints)) break;
    if (pass == 1 && !line.active &&
        (outsideCount < kLineMinPoints / 2 || outsideCount < 0.25 * count)) {
      break;
    }
    const double den = count * stt - st * st;
    if (den <= 0) break;
    const double b = (count * stf - st * sf) / den;
    const double a = (sf - b * st) / count;  // at frame_
    const double oldSlope = slope, oldOffset = offset;
    slope = b;
    offset = a - b * static_cast<double>(frame_);
    firstIn = lo;
    lastIn = hi;
    if (pass == 1) {
      double sq = 0;
      const double fitSlope = slope, fitOffset = offset;
      slope = oldSlope;
      offset = oldOffset;
      for (int64_t t = oldest; t <= frame_; ++t) {
        if (!linesSeen_[static_cast<size_t>(t % lineFrames_)]) continue;
        const float* slot = &lineHz_[static_cast<size_t>(t % lineFrames_) * kLinesPerFrame];
        for (size_t j = 0; j < kLinesPerFrame; ++j) {
          if (!usable(t, slot[j], true)) continue;
          const double r = slot[j] - (fitOffset + fitSlope * static_cast<double>(t));
          sq += r * r;
        }
      }
      slope = fitSlope;
      offset = fitOffset;
      const double perSecond = std::abs(slope) * framesPerSecond;
      fitted =
          std::sqrt(sq / count) <= kLineRmsHz && perSecond >= kLineMinSlope &&
          perSecond <= kLineMaxSlope &&
          (line.active || static_cast<double>(hi - lo) >= kLineMinSpanSeconds * framesPerSecond) &&
          fresh >= kLineFreshPoints;
      // An aircraft's drift never turns back within a pass: a fit that would turn the line
      // followed has taken in something else near it (an echo, a residual carrier).
      if (line.active && (slope > 0) != (line.slope > 0)) fitted = false;
    }
  }
  if (fitted) {
    if (!line.active) {
      line = {};
      line.active = true;
      line.firstFrame = firstIn;
    }
    line.slope = slope;
    line.offset = offset;
    line.lastFrame = lastIn;
    if (std::abs(Predicted(line, frame_)) <= options_.dopplerHz) line.crossed = true;
    return;
  }
  // Where it would cross the band, a line followed long is kept longer.
  const bool nearBand =
      std::abs(Predicted(line, frame_)) <= options_.dopplerHz + 3 * basebandRate_ / kFrame;
  const double keep =
      nearBand ? std::clamp(static_cast<double>(line.lastFrame - line.firstFrame),
                            kLineLostSeconds * framesPerSecond, kLineKeptSeconds * framesPerSecond)
               : kLineLostSeconds * framesPerSecond;
  if (!line.active || static_cast<double>(frame_ - line.lastFrame) <= keep) return;
  line.active = false;
  if (!line.crossed) return;
  ToneFinding f;
  f.startSample = static_cast<uint64_t>(std::max(0.0, FrameCentre(line.firstFrame)));
  f.endSample = static_cast<uint64_t>(std::max(0.0, FrameCentre(line.lastFrame)));
  f.peakSnrDb = 10 * std::log10(std::max(line.peakSnr, 1.0f));
  // Where it was halfway through.
  f.dopplerHz = static_cast<float>(Predicted(line, (line.firstFrame + line.lastFrame) / 2));
  f.kind = EchoClass::kAircraft;
  f.kept = false;
  Report(ToneHappening::Kind::kRejected, f);
}

bool ToneDetector::NearAircraft(int64_t frame, float hz) const {
  for (const Line& line : lines_) {
    if (line.active && std::abs(Predicted(line, frame) - hz) <= kAircraftOnLineHz) return true;
  }
  return false;
}

bool ToneDetector::AircraftInBand() const {
  const double reach = options_.dopplerHz + 3 * basebandRate_ / kFrame;
  for (const Line& line : lines_) {
    if (line.active && std::abs(Predicted(line, frame_)) <= reach) return true;
  }
  return false;
}

float ToneDetector::LineLevel(double hz, const float* power, float reference) const {
  // The strongest of the bins near where the line is expected, which it may be a little off.
  const auto centre = static_cast<long>(std::lround(hz / binHz_));
  float level = 0;
  for (long k = centre - 2; k <= centre + 2; ++k) {
    const auto bin = static_cast<size_t>((k % static_cast<long>(kFft) + static_cast<long>(kFft)) %
                                         static_cast<long>(kFft));
    level = std::max(level, power ? power[bin] / floor_[bin] / reference : smoothed_[bin]);
  }
  return level;
}

float ToneDetector::AircraftMasking(float hz) const {
  // An aircraft's line spreads over the bins beside it as a spectrum's window spreads any tone;
  // near it an echo must stand above that spread too.
  const double resolution = basebandRate_ / kFrame;
  float masking = 1;
  for (const LineNow& line : lineNow_) {
    if (!line.active) continue;
    const double d = std::abs(hz - line.hz) / resolution;
    if (d > kMaskingBins) continue;
    const double leak = WindowLeak(std::max(0.0, d - kLinePlaceBins));
    masking = std::max(masking, static_cast<float>(1 + kLeakMargin * line.level * leak));
    // A line that comes on within this spectrum fills only its end: so short, it spreads over
    // the bins beside it nearly as high as it stands in its own.
    if (line.now > kOnsetRise * line.level) {
      masking = std::max(masking, 1 + kOnsetSpread * line.now);
    }
  }
  return masking;
}

void ToneDetector::OpenShortEcho(const ShortEchoSearch::Hit& hit) {
  // In input samples: a band sample ends its filter's span.
  const double start =
      (hit.start + 1) * decimation_ - 1 - (static_cast<double>(kernel_.size()) - 1) / 2;
  if (start < 0 || static_cast<uint64_t>(start) <= lastEchoEndSample_) return;
  // Clicks leave the band unsettled a little after them.
  if (start < noisyEndSample_ + kShortAfterNoise * rate_) return;
  // On an aircraft's line, what the line leaves is no echo. Beside it the search, which takes
  // away what drifts slowly, sees little of the line: there an echo need not stand over all that
  // the line spreads in the spectra, only well over the search's own threshold.
  const float masking = AircraftMasking(hit.hz);
  if (NearAircraft(frame_, hit.hz) ||
      hit.level < shortSearch_.Threshold() * std::min(masking, kShortBesideLine)) {
    return;
  }
  size_t bin = 0;
  for (size_t w = 1; w < windowBins_.size(); ++w) {
    if (std::abs(BinHz(windowBins_[w]) - hit.hz) < std::abs(BinHz(windowBins_[bin]) - hit.hz)) {
      bin = w;
    }
  }
  // An echo rises out of the noise; a line that was there before it (an aircraft's, fading in
  // and out) is none.
  const auto last = static_cast<int64_t>(std::floor((hit.start - kFrame) / kHop));
  const int64_t first = std::max({last - kQuietBefore + 1, frame_ - kHistory + 1,
                                  static_cast<int64_t>(kWarmUp), lastEchoEnd_ + 1});
  if (last >= first) {
    const size_t lo = bin > 0 ? bin - 1 : 0;
    const size_t hi = std::min(bin + 1, windowBins_.size() - 1);
    for (size_t w = lo; w <= hi; ++w) {
      float sum = 0;
      for (int64_t t = first; t <= last; ++t) {
        sum += history_[w * kHistory + static_cast<size_t>(t % kHistory)];
      }
      // What an aircraft's line spreads there was there before too.
      const float before = sum / static_cast<float>(last - first + 1);
      if (before > kQuietLevel * AircraftMasking(BinHz(windowBins_[w]))) return;
    }
  }
  OpenEcho(bin, static_cast<uint64_t>(start));
  echoPeakHz_ = hit.hz;
  echoPeak_ = std::max(echoPeak_, hit.level);
}

void ToneDetector::OpenEcho(size_t bin, uint64_t startSample) {
  // The echo began where its band first rose over the hold, going back without a gap.
  const float hold = holdLevel_;
  int64_t first = frame_;
  int gap = 0;
  // Beside an aircraft's line, what it spreads there does not count.
  const size_t lo = bin > 0 ? bin - 1 : 0;
  const size_t hi = std::min(bin + 1, windowBins_.size() - 1);
  float masking[3] = {1, 1, 1};
  for (size_t w = lo; w <= hi; ++w) masking[w - lo] = AircraftMasking(BinHz(windowBins_[w]));
  // Never back into the echo before: what it left there is its own.
  for (int64_t t = frame_ - 1; t > frame_ - kHistory && t >= kWarmUp && t > lastEchoEnd_; --t) {
    float level = 0;
    for (size_t w = lo; w <= hi; ++w) {
      level = std::max(
          level, history_[w * kHistory + static_cast<size_t>(t % kHistory)] / masking[w - lo]);
    }
    if (level >= hold) {
      first = t;
      gap = 0;
    } else if (++gap > 1) {
      break;
    }
  }
  open_ = true;
  echoFirstFrame_ = first;
  echoOnAircraft_ = false;
  echoBesideLine_ = AircraftMasking(BinHz(windowBins_[bin])) > 1;
  onAircraft_ = 0;
  MoveEcho(bin);
  ToneFinding f;
  const double frameSamples = static_cast<double>(kFrame) * decimation_;
  f.startSample =
      static_cast<uint64_t>(std::max(0.0, FrameCentre(first) - kStartBefore * frameSamples));
  f.startSample = std::min({f.startSample, startSample, taken_});
  echoStartSample_ = f.startSample;
  f.dopplerHz = echoPeakHz_;
  Report(ToneHappening::Kind::kEchoOpened, f);
}

void ToneDetector::FollowEcho() {
  const float startLevel = startLevel_;
  const float hold4 = holdLevel_;
  // The echo's line may drift a little: follow the strongest bin next to it, but not onto an
  // aircraft's line unless the echo sits on one.
  const bool onLine = NearAircraft(frame_, BinHz(windowBins_[echoBin_]));
  const size_t lo = echoPeakBin_ >= 1 ? echoPeakBin_ - 1 : 0;
  const size_t hi = std::min(echoPeakBin_ + 1, windowBins_.size() - 1);
  // What an aircraft's line spreads beside an echo opened beside it does not hold the echo
  // open, or the echo would last as long as the line stays near and then be taken for the
  // aircraft. (Opened before the line was known, it may be the line's own start.)
  auto level = [this](size_t w) {
    return Average(w, 4) / (echoBesideLine_ ? AircraftMasking(BinHz(windowBins_[w])) : 1.0f);
  };
  size_t best = echoBin_;
  float bestLevel = level(echoBin_);
  for (size_t w = lo; w <= hi; ++w) {
    if (level(w) > bestLevel && (onLine || !NearAircraft(frame_, BinHz(windowBins_[w])))) {
      bestLevel = level(w);
      best = w;
    }
  }
  const float now = history_[best * kHistory + static_cast<size_t>(frame_ % kHistory)];
  const bool above = bestLevel >= hold4;
  // An echo on an aircraft's line was the aircraft: give the band back to the echoes.
  onAircraft_ = onLine ? onAircraft_ + 1 : 0;
  if (onAircraft_ >= 4) {
    echoOnAircraft_ = NearAircraft(echoPeakFrame_, echoPeakHz_);
    CloseEcho();
    return;
  }
  if (above) {
    echoBin_ = best;
    echoLastFrame_ = frame_;
    quietFrames_ = 0;
    if (now >= kDriftFirmLevel * holdLevel_) AddDriftPoint(PeakHz(Summit(windowBins_[best])));
    if (now > echoPeak_) {
      echoPeak_ = now;
      echoPeakFrame_ = frame_;
      echoPeakBin_ = best;
      echoPeakHz_ = PeakHz(windowBins_[best]);
    }
  } else {
    ++quietFrames_;
  }
  const double framesPerSecond = basebandRate_ / kHop;
  const bool longEcho =
      static_cast<double>(echoLastFrame_ - echoFirstFrame_) >= kLongEchoSeconds * framesPerSecond;
  // A new line away from this one, well above what is left of it there, is the next echo (a
  // line spreads to the bins beside it, but always weaker than itself).
  // At the onset such a line is this echo where it really lies: a sudden rise late in a
  // spectrum spreads over the whole band, and the bin standing out in it may lie far from the
  // echo's line, the more so beside an aircraft's line, whose spread the echo's own bins must
  // overcome as well.
  const float own = std::max(Average(echoBin_, 4), Average(echoBin_, 1));
  const bool settled = frame_ - echoFirstFrame_ >= 6;
  // A line followed beyond the band's edge is no echo: any echo within the band is another.
  const bool beyond = BeyondBand(echoPeakHz_);
  size_t next = windowBins_.size();
  float nextLevel = 0;
  for (size_t w = 0; w < windowBins_.size(); ++w) {
    const int apart = static_cast<int>(w) - static_cast<int>(echoBin_);
    if (std::abs(apart) < kSplitBins) continue;
    const float level = history_[w * kHistory + static_cast<size_t>(frame_ % kHistory)];
    if (level < startLevel * AircraftMasking(BinHz(windowBins_[w]))) continue;
    if (quietFrames_ == 0 && !beyond && level < (settled ? kSplitAbove : kOnsetAbove) * own) {
      continue;
    }
    if (BeyondBand(PeakHz(windowBins_[w]))) continue;
    if (settled) {
      CloseEcho();
      OpenEcho(w);
      return;
    }
    if (!beyond && level > nextLevel && OnsetSummit(w)) {
      next = w;
      nextLevel = level;
    }
  }
  if (next < windowBins_.size()) {
    MoveEcho(next);
    return;
  }
  const bool tooLong =
      static_cast<double>(frame_ - echoFirstFrame_) >= kMaxEchoSeconds * framesPerSecond;
  if (quietFrames_ > (longEcho ? kLongHangover : kShortHangover) || tooLong) CloseEcho();
}

bool ToneDetector::OnsetSummit(size_t w) const {
  // A summit of the band's levels over what an aircraft's line spreads there; not a slope, such
  // as a line beyond the band's edge leaks into its last bins.
  if (w == 0 || w + 1 == windowBins_.size()) return false;
  const auto slot = static_cast<size_t>(frame_ % kHistory);
  auto over = [&](size_t v) {
    return history_[v * kHistory + slot] / AircraftMasking(BinHz(windowBins_[v]));
  };
  const float here = over(w);
  return here >= over(w - 1) && here >= over(w + 1);
}

void ToneDetector::MoveEcho(size_t bin) {
  // Followed at bin from this spectrum on; its start stays (moved at its onset, the spread was
  // the echo rising).
  echoBin_ = bin;
  echoPeakBin_ = bin;
  echoLastFrame_ = frame_;
  echoPeakFrame_ = frame_;
  quietFrames_ = 0;
  echoPeak_ = history_[bin * kHistory + static_cast<size_t>(frame_ % kHistory)];
  echoPeakHz_ = PeakHz(windowBins_[bin]);
  driftCount_ = 0;
  AddDriftPoint(echoPeakHz_);
}

void ToneDetector::AddDriftPoint(float hz) {
  // A line longer than the room here has shown its drift long before.
  if (driftCount_ == driftHz_.size()) return;
  driftHz_[driftCount_] = hz;
  driftFrame_[driftCount_] = static_cast<float>(frame_ - echoFirstFrame_);
  ++driftCount_;
}

bool ToneDetector::Drifting(double* slope, double* offset) {
  // The median frequency of the first, middle and last third of the line's firm spectra: medians,
  // since a fading or beating line throws single readings far off. An aircraft's thirds step
  // evenly one way; an echo's stay put, and two echoes one after the other jump once.
  const double framesPerSecond = basebandRate_ / kHop;
  const double span = static_cast<double>(echoLastFrame_ - echoFirstFrame_);
  if (span < kDriftMinSeconds * framesPerSecond || driftCount_ < kDriftMinPoints) return false;
  double hz[3], at[3];
  for (size_t third = 0; third < 3; ++third) {
    const size_t lo = driftCount_ * third / 3, hi = driftCount_ * (third + 1) / 3;
    std::copy(driftHz_.begin() + static_cast<std::ptrdiff_t>(lo),
              driftHz_.begin() + static_cast<std::ptrdiff_t>(hi), driftScratch_.begin());
    const auto middle = driftScratch_.begin() + static_cast<std::ptrdiff_t>((hi - lo) / 2);
    std::nth_element(driftScratch_.begin(), middle,
                     driftScratch_.begin() + static_cast<std::ptrdiff_t>(hi - lo));
    hz[third] = *middle;
    at[third] = 0.5 * (driftFrame_[lo] + driftFrame_[hi - 1]);
  }
  const double step = hz[2] - hz[0];
  const double frames = at[2] - at[0];
  if (frames <= 0) return false;
  const double bend = std::abs(hz[1] - 0.5 * (hz[0] + hz[2]));
  const double perSecond = std::abs(step) / frames * framesPerSecond;
  if (perSecond < kDriftMinRate || std::abs(step) < kDriftMinHz ||
      bend > kDriftMaxBend * std::abs(step)) {
    return false;
  }
  *slope = step / frames;
  *offset = 0.5 * (hz[0] + hz[2]) -
            *slope * (0.5 * (at[0] + at[2]) + static_cast<double>(echoFirstFrame_));
  return true;
}

bool ToneDetector::SteppingPieces(double seconds, double* slope, double* offset) {
  if (seconds < kPieceSeconds) return false;
  const double framesPerSecond = basebandRate_ / kHop;
  const Piece now{echoPeakFrame_, echoPeakHz_};
  bool found = false;
  for (size_t i = 0; i < pieceCount_ && !found; ++i) {
    const Piece& b = pieces_[(pieceNext_ + pieces_.size() - 1 - i) % pieces_.size()];
    const double bToNow = static_cast<double>(now.frame - b.frame) / framesPerSecond;
    if (bToNow < kPieceMinApart || bToNow > kPieceMaxApart) continue;
    for (size_t j = i + 1; j < pieceCount_ && !found; ++j) {
      const Piece& a = pieces_[(pieceNext_ + pieces_.size() - 1 - j) % pieces_.size()];
      const double aToB = static_cast<double>(b.frame - a.frame) / framesPerSecond;
      if (aToB < kPieceMinApart || aToB > kPieceMaxApart) continue;
      const double rate = (b.hz - a.hz) / aToB;  // Hz a second
      const double step = now.hz - b.hz;
      if (std::abs(rate) < kDriftMinRate || std::abs(rate) > kLineMaxSlope ||
          std::abs(step) < kDriftMinHz || (step > 0) != (rate > 0) ||
          std::abs(b.hz + rate * bToNow - now.hz) > kPieceOffHz) {
        continue;
      }
      *slope = (now.hz - a.hz) / static_cast<double>(now.frame - a.frame);
      *offset = a.hz - *slope * static_cast<double>(a.frame);
      found = true;
    }
  }
  pieces_[pieceNext_] = now;
  pieceNext_ = (pieceNext_ + 1) % pieces_.size();
  pieceCount_ = std::min(pieceCount_ + 1, pieces_.size());
  return found;
}

void ToneDetector::FollowDrifted(double slope, double offset) {
  // The rest of the aircraft's pass is followed as a line seen from outside the band would be.
  Line* slot = nullptr;
  for (Line& line : lines_) {
    if (!line.active) {
      slot = &line;
      break;
    }
  }
  if (slot == nullptr) return;
  *slot = {};
  slot->active = true;
  slot->slope = slope;
  slot->offset = offset;
  slot->firstFrame = echoFirstFrame_;
  slot->lastFrame = echoLastFrame_;
  slot->peakSnr = echoPeak_;
  slot->crossed = true;
  MeasureLines();
}

void ToneDetector::CloseEcho() {
  open_ = false;
  lastClose_ = frame_;
  lastEchoEnd_ = echoLastFrame_;
  const double frameSamples = static_cast<double>(kFrame) * decimation_;
  ToneFinding f;
  f.startSample = echoStartSample_;
  const double end = FrameCentre(echoLastFrame_) + kEndAfter * frameSamples;
  f.endSample = std::clamp(static_cast<uint64_t>(std::max(0.0, end)), f.startSample + 1,
                           std::max(taken_, f.startSample + 1));
  lastEchoEndSample_ = f.endSample;
  f.peakSnrDb = 10 * std::log10(std::max(echoPeak_, 1e-6f));
  f.dopplerHz = echoPeakHz_;
  const double seconds = static_cast<double>(f.endSample - f.startSample) / rate_;
  // Every long line is remembered as a piece, also one on an aircraft's line: its later pieces
  // still step on from it should the line followed be lost.
  double stepSlope = 0, stepOffset = 0;
  const bool stepping = SteppingPieces(seconds, &stepSlope, &stepOffset);
  double slope = 0, offset = 0;
  if (echoOnAircraft_ || NearAircraft(echoPeakFrame_, echoPeakHz_)) {
    f.kind = EchoClass::kAircraft;
    f.kept = false;
  } else if (Drifting(&slope, &offset)) {
    f.kind = EchoClass::kAircraft;
    f.kept = false;
    FollowDrifted(slope, offset);
  } else if (stepping) {
    f.kind = EchoClass::kAircraft;
    f.kept = false;
    FollowDrifted(stepSlope, stepOffset);
  } else if (seconds < options_.minSeconds || BeyondBand(echoPeakHz_)) {
    // Too short, or a line whose peak lies beyond the band searched: what reaches into the band
    // from outside it (an aircraft coming in, a station beside the carrier) is no echo.
    f.kind = EchoClass::kOther;
    f.kept = false;
  } else {
    f.kind = seconds >= kLongEchoSeconds ? EchoClass::kOverdense : EchoClass::kUnderdense;
    f.kept = true;
  }
  Report(ToneHappening::Kind::kEchoClosed, f);
}

}  // namespace sky
