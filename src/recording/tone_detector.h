// The tone detector: finds echoes of a distant carrier in the receiver's audio by their narrow
// line near the carrier's frequency, and tells them from lightning, bursts and aircraft.
//
// The audio is mixed down around the carrier and looked at in short spectra (about 93 ms, a
// quarter of that apart). A steady narrow line (a residual carrier) is taken out of the band
// before, so that an echo on or beside it stands over the noise, not over the carrier. Every
// frequency keeps a noise floor that follows the noise slowly, so what is left of such a line or
// a slow change of the receiver's noise is not an echo. An echo is a line within the Doppler band
// standing above the floor by the threshold, over one spectrum or averaged over longer spans for
// faint long ones. Broadband interference (clicks, voices) raises the bands beside the carrier as
// much as the carrier's own band, and is divided out; an aircraft is a line that drifts slowly
// through the band and is followed as it comes.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recording/short_echo_search.h"
#include "recording/small_fft.h"
#include "recording/steady_line_remover.h"
#include "recording/tone_options.h"

namespace sky {

enum class EchoClass : uint8_t { kUnderdense, kOverdense, kAircraft, kLightning, kBurst, kOther };
// "underdense", "overdense", "aircraft", "lightning", "burst", "other".
const char* EchoClassName(EchoClass kind);

// One echo found, or one interference rejected. Samples count from the first sample given.
struct ToneFinding {
  uint64_t startSample = 0;
  uint64_t endSample = 0;  // one past the last
  float peakSnrDb = 0;
  float dopplerHz = 0;  // the peak's frequency minus the carrier's
  EchoClass kind = EchoClass::kUnderdense;
  bool kept = true;
};

// What the detector reports, in the order it decided it.
struct ToneHappening {
  enum class Kind : uint8_t { kEchoOpened, kEchoClosed, kRejected } kind = Kind::kEchoOpened;
  ToneFinding finding;  // for kEchoOpened only startSample is known
};

class ToneDetector {
 public:
  // All memory is taken here. Throws std::invalid_argument when CheckToneOptions refuses them.
  ToneDetector(const ToneOptions& options, int32_t sampleRate);

  // Capture worker: takes the next count samples (8-bit unsigned). Allocates nothing; what was
  // decided is in Happenings() until the next call.
  void Process(const uint8_t* samples, size_t count);
  const ToneHappening* Happenings() const { return happenings_.data(); }
  size_t HappeningCount() const { return happeningCount_; }
  // Happenings that found no room in one call (none in practice).
  uint64_t LostHappenings() const { return lostHappenings_; }

  bool EchoOpen() const { return open_; }
  uint64_t SamplesTaken() const { return taken_; }
  // The longest time, in samples, from the end of an echo to the call that reports it.
  uint64_t LongestCloseDelay() const;
  // The furthest an echo's start lies before the call that opens it.
  uint64_t LongestStartDelay() const;

 private:
  struct Line {
    double slope = 0, offset = 0;  // Hz per frame and Hz at frame 0
    bool active = false;
    int64_t firstFrame = 0, lastFrame = 0;
    float peakSnr = 0;
    bool crossed = false;
  };

  void MixBlock(const uint8_t* samples, size_t n);
  void TakeBaseband(std::complex<float> value);
  void Frame();
  double FrameCentre(int64_t frame) const;
  void UpdateFloor(float reference);
  void FollowAircraft();
  void MeasureLines();  // where the lines followed are in this spectrum, and how high
  void FitLine(Line& line);
  double Predicted(const Line& line, int64_t frame) const;
  bool Claimed(const Line* except, int64_t frame, float hz) const;
  bool NearAircraft(int64_t frame, float hz) const;
  float AircraftMasking(float hz) const;
  // A line's level over the floor where it is expected: smoothed, or in the power given.
  float LineLevel(double hz, const float* power = nullptr, float reference = 1) const;
  bool AircraftInBand() const;
  void Report(ToneHappening::Kind kind, const ToneFinding& finding);
  // startSample: where another search saw the echo begin, when it saw it first.
  void OpenEcho(size_t bin, uint64_t startSample = UINT64_MAX);
  void OpenShortEcho(const ShortEchoSearch::Hit& hit);
  void FollowEcho();
  // The open echo's line is taken to lie at this bin from now on.
  void MoveEcho(size_t bin);
  // Window bin w stands as a line of its own in this spectrum, where an onset moves to.
  bool OnsetSummit(size_t w) const;
  void CloseEcho();
  void AddDriftPoint(float hz);
  bool Drifting(double* slope, double* offset);
  // Remembers the closing line as a piece when long enough; true, with the line, when it steps on
  // from two pieces before it.
  bool SteppingPieces(double seconds, double* slope, double* offset);
  void FollowDrifted(double slope, double offset);
  void Interference(float reference, float rawPeak);
  float BinHz(size_t fftBin) const;
  bool BeyondBand(float hz) const;  // a peak there lies outside the Doppler band
  float PeakHz(size_t fftBin) const;
  size_t Summit(size_t fftBin) const;
  float Average(size_t windowBin, int span) const;
  int64_t AverageableSpan() const;  // the longest span Average may take now

  const ToneOptions options_;
  const int32_t rate_;
  const int decimation_;
  const double basebandRate_;
  const double binHz_;
  // Faint short echoes, which the spectra below are too long for.
  ShortEchoSearch shortSearch_;
  bool shortHit_ = false;  // a hit waits for the next spectrum
  ShortEchoSearch::Hit shortHitFound_;
  // A residual carrier, taken out of what both searches see.
  SteadyLineRemover steadyLines_;

  // Mixer and decimating low-pass.
  std::vector<float> kernel_;
  // The last kernel length - 1 mixed samples, then the block being mixed.
  std::vector<float> mixedRe_, mixedIm_;
  std::vector<float> tableCos_, tableSin_;  // the oscillator over one block from phase 0
  double omega_ = 0;                        // radians a sample
  double phase_ = 0;                        // of the next sample
  uint64_t taken_ = 0;

  // Frames.
  SmallFft fft_;
  std::vector<float> hann_;
  std::vector<std::complex<float>> baseband_;
  size_t basebandCount_ = 0;
  std::vector<std::complex<float>> windowed_;
  std::vector<std::complex<float>> spectrum_;
  std::vector<float> power_;
  std::vector<float> floor_;
  std::vector<float> smoothed_;
  std::vector<uint8_t> besideLine_;  // per bin, whether a followed line spreads there
  float reference_ = 1;              // this spectrum's broadband level over the floor
  std::vector<uint8_t> inWindow_;
  std::vector<size_t> windowBins_;     // FFT bins of the Doppler band, low to high frequency
  std::vector<size_t> referenceBins_;  // FFT bins beside it
  std::vector<float> scratch_;
  std::vector<float> history_;  // per window bin, the last kHistory frames of its level
  std::vector<float> sums_;     // per window bin, its last 4, 16 and 64 levels summed
  float startLevel_ = 1;        // the threshold, as a power ratio
  float holdLevel_ = 1;         // an echo lasts while its level stays above this
  int64_t frame_ = -1;
  int taught_ = 0;  // spectra with sound the floor was first learnt from

  // The open echo.
  bool open_ = false;
  size_t echoBin_ = 0;  // index into windowBins_
  size_t echoPeakBin_ = 0;
  int64_t echoFirstFrame_ = 0, echoLastFrame_ = 0, echoPeakFrame_ = 0;
  uint64_t echoStartSample_ = 0;
  uint64_t lastEchoEndSample_ = 0;  // one past the last echo, as reported
  int quietFrames_ = 0;
  int64_t lastClose_ = -1;
  float echoPeak_ = 0;
  float echoPeakHz_ = 0;
  bool echoOnAircraft_ = false;
  bool echoBesideLine_ = false;  // opened where a followed line spreads
  int onAircraft_ = 0;
  int64_t lastEchoEnd_ = -1;  // the last frame of the last echo
  // The open echo's peak frequency in its firm spectra, and their frames from its first, for
  // telling an aircraft's drift.
  std::vector<float> driftHz_, driftFrame_, driftScratch_;
  size_t driftCount_ = 0;
  // The last long lines' peaks (frame, Hz), for an aircraft seen in pieces.
  struct Piece {
    int64_t frame = 0;
    float hz = 0;
  };
  std::array<Piece, 4> pieces_{};
  size_t pieceNext_ = 0, pieceCount_ = 0;

  // Broadband interference in progress.
  bool noisy_ = false;
  int64_t noisyFirst_ = 0, noisyLast_ = 0;
  float noisyPeak_ = 0, noisyRawPeak_ = 0;
  double noisyEndSample_ = -1e18;  // where the last broadband noise ended, as far as known

  // Aircraft.
  static constexpr size_t kLinesPerFrame = 3;
  int64_t lineFrames_ = 0;
  std::vector<float> lineHz_;  // kLinesPerFrame per frame of the last lineFrames_, NaN for none
  std::vector<uint8_t> linesSeen_;  // per frame of lineHz_: whether it holds a line at all
  std::array<Line, 3> lines_{};
  struct LineNow {
    bool active = false;
    double hz = 0;
    float level = 0;  // smoothed
    float now = 0;    // in this spectrum alone
  };
  std::array<LineNow, std::tuple_size_v<decltype(lines_)>> lineNow_{};

  std::array<ToneHappening, 64> happenings_{};
  size_t happeningCount_ = 0;
  uint64_t lostHappenings_ = 0;
};

}  // namespace sky
