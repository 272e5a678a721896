// A search for faint, short echoes of the carrier: an echo that fades within tens of
// milliseconds carries too little energy in a spectrum of about a tenth of a second to stand out,
// but a filter matched to its shape (a tone that starts and then decays) gathers nearly all of it.
//
// The mixed-down band is narrowed once more, and a steady line in it (a residual carrier), which
// a slow predictor learns over seconds, is taken away, so that it neither raises the floors
// around it nor hides an echo beside it. Over every frequency of the Doppler band the last fifth
// of a second is weighted by a short rise and a decaying exponential from the oldest sample on,
// evaluated every 23 ms or so. Each frequency keeps its own noise floor; how far broadband noise
// (clicks, voices) stood over its own floor in the spectra that saw the same samples is told by
// the caller and divided out. It reports the best match of a rise above its threshold once the
// rise is over: where the echo began, its frequency and level.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "recording/small_fft.h"

namespace sky {

class ShortEchoSearch {
 public:
  struct Hit {
    double start = 0;  // where the echo began, in samples of the band given to Take, from 0
    float hz = 0;      // its frequency in that band
    float level = 0;   // its power over the floor, with broadband noise divided out
  };

  // All memory is taken here. basebandRate: the samples a second given to Take; threshold: the
  // level (a power ratio) a match must reach; span: the samples given to Take that a spectrum
  // told of in Broadband covers.
  ShortEchoSearch(double basebandRate, double dopplerHz, float threshold, size_t span);

  // Capture worker: the next sample of the mixed-down band. True when it completes a hit, which
  // LastHit() then tells. Allocates nothing.
  bool Take(std::complex<float> value);
  const Hit& LastHit() const { return hit_; }
  // Capture worker: how far the broadband noise stands over its floor (1 in plain noise) in a
  // spectrum of the last span samples given to Take.
  void Broadband(float reference);
  float Threshold() const { return threshold_; }

 private:
  struct Shape {
    size_t length = 0;    // samples of the narrowed band weighted
    size_t hop = 0;       // samples from one evaluation to the next
    size_t sinceHop = 0;  // narrowed samples % hop
    float threshold = 0;
    std::vector<float> hz;       // the Doppler band's frequencies
    std::vector<size_t> bins;    // and their bins of the padded window's spectrum
    std::vector<float> weights;  // per sample of the window, oldest first
    std::unique_ptr<SmallFft> fft;
    std::vector<std::complex<float>> windowed, spectrum;
    std::vector<float> floor;  // per frequency
    uint64_t taught = 0;       // evaluations the floor was first learnt from
  };

  void Evaluate(Shape& shape);
  void Settle();
  std::complex<float> WithoutSteadyLines(std::complex<float> x);
  float BroadbandOver(uint64_t from, uint64_t to) const;

  const size_t decimation_;
  const double rate_;  // of the narrowed band
  float threshold_;
  std::vector<Shape> shapes_;
  std::vector<std::complex<float>> ring_;  // twice over, so a window is one run of memory
  size_t capacity_ = 0;
  uint64_t narrowed_ = 0;  // samples of the narrowed band so far
  std::vector<float> lowPass_;
  std::vector<float> inputRe_, inputIm_;  // the last taps samples given, twice over
  std::vector<float> predictorRe_, predictorIm_;
  std::vector<float> pastRe_, pastIm_;  // the last narrowed samples, twice over
  size_t summed_ = 0;
  bool learn_ = false;                            // the predictor learns from this sample
  size_t inputAt_ = 0, ringAt_ = 0, pastAt_ = 0;  // where the next sample goes in each ring
  uint64_t teach_ = 0;                            // evaluations before a shape may report
  std::vector<float> power_;
  uint64_t taken_ = 0;  // samples given to Take
  // The last spectra's broadband levels, each with the sample after its last.
  std::vector<std::pair<uint64_t, float>> broadband_;
  size_t broadbandCount_ = 0;
  const uint64_t broadbandSpan_;

  // The match being followed, while its rise lasts.
  bool candidate_ = false;
  Hit best_;
  float bestReference_ = 1;
  uint64_t bestFrom_ = 0, bestAt_ = 0, firstAt_ = 0, lastAbove_ = 0;  // narrowed samples
  Hit hit_;
  bool hitReady_ = false;
};

}  // namespace sky
