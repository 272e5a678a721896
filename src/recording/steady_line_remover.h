// Takes a steady narrow line (a residual carrier, a receiver's birdie) out of the mixed-down band,
// so that the spectra after it see the noise and the echoes alone: a line under an echo raises
// the floor there and leaves the echo only a few decibels over it.
//
// A line is sought in spectra of about three seconds: it must stand high over the noise in every
// one of the last half minute's, never more than a resolution from where it was. An echo lasts
// some seconds at most and an aircraft drifts through the band, so neither ever does. A line
// found is then followed in frequency and complex amplitude, from the band turned down by its
// frequency and averaged over a second, half a second apart, and taken away sample by sample as
// it is predicted. An average that changes from the one before by more than the noise and the
// line's own slow change could make it (an echo or an aircraft on the line) teaches nothing, so
// the line goes on being taken away beneath such a signal and the signal itself is kept whole. A
// line that fades away is let go; without a line the band passes as it came.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recording/small_fft.h"

namespace sky {

class SteadyLineRemover {
 public:
  static constexpr size_t kMostLines = 2;

  // All memory is taken here. rate: complex samples a second; reachHz: lines are sought this far
  // from zero at most.
  SteadyLineRemover(double rate, double reachHz);

  // Capture worker: the next sample, returned with the lines followed taken away. Allocates
  // nothing.
  std::complex<float> Take(std::complex<float> x);

  // Any thread that owns it: the lines followed now, their frequency and amplitude (taught
  // ones only).
  size_t LineCount() const;
  double LineHz(size_t i) const;
  float LineAmplitude(size_t i) const;

 private:
  struct Line {
    bool active = false;
    double hz = 0;
    std::complex<double> turn{1, 0}, step{1, 0};  // e^(i phase) now, and its change a sample
    std::complex<float> amplitude{0, 0};          // as predicted for now, 0 while it is learnt
    std::array<std::complex<float>, 2> sums{};    // the two overlapping weighted averages
    size_t at = 0;                                // where the first of them stands in its span
    uint64_t fed = 0;                             // samples since it was found
    uint64_t means = 0;                           // averages completed
    std::complex<float> last{0, 0};               // the average before, while learning
    std::complex<float> turning{0, 0};            // the turns between averages, while learning
    int refused = 0;                              // averages refused one after another
  };

  void Seek();
  void Learn(Line& line, std::complex<float> mean);
  float NoisePerSample() const;  // the complex noise's power a sample

  const double rate_;
  // Seeking: spectra of the last size_ samples, every size_ samples.
  SmallFft fft_;
  const size_t size_;
  std::vector<float> window_;
  float windowGain_ = 0;   // a steady line's power in a spectrum, a part of its power a sample
  float windowNoise_ = 0;  // and the noise's
  std::vector<std::complex<float>> ring_;
  size_t ringAt_ = 0;
  std::vector<std::complex<float>> spectrum_;
  int reachBins_ = 0;           // the spectra's bins from -reachBins_ to reachBins_ are sought
  std::vector<float> power_;    // this spectrum's, over those bins
  std::vector<float> scratch_;  // for its median
  std::vector<float> steady_;   // per spectrum kept, each bin's highest with its neighbours
  size_t spectra_ = 0;          // seen so far
  float noise_ = 0;             // the last spectrum's mean noise in one bin; 0 before any

  // Following: averages over span_ samples, weighted by weights_, every span_ / 2.
  const size_t span_;
  std::vector<float> weights_;
  float meanNoise_ = 0;  // an average's noise power, a part of the noise's power a sample
  uint64_t taken_ = 0;
  std::array<Line, kMostLines> lines_{};
};

}  // namespace sky
