// Takes a steady narrow line (a residual carrier, a receiver's birdie) out of the mixed-down band,
// so that the spectra after it see the noise and the echoes alone: a line under an echo raises
// the floor there and leaves the echo only a few decibels over it.
//
// The strongest such line is sought in spectra of about three seconds, nine apart: it must stand
// high over the noise in every one of the last half minute's, never more than a resolution from
// where it was. An echo lasts 15 s at most and an aircraft drifts through the band, so neither
// ever does. A line found is then followed in frequency and complex amplitude, from the band turned
// down by its frequency and averaged over a second, half a second apart, and taken away sample by
// sample as it is predicted. An average that changes from the one before by more than the noise and
// the line's own slow change could make it (an echo or an aircraft on the line) teaches nothing, so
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
  // All memory is taken here. rate: complex samples a second; reachHz: lines are sought this far
  // from zero at most.
  SteadyLineRemover(double rate, double reachHz);

  // Capture worker: the next sample, returned with the line followed taken away. Allocates
  // nothing. Here, so that the caller's loop keeps the sample in registers.
  std::complex<float> Take(std::complex<float> x) {
    ring_[ringAt_] = x;
    if (++ringAt_ == size_) {
      ringAt_ = 0;
      Filled();
    }
    Line& line = line_;
    if (!line.active) return x;
    // On the parts themselves: std::complex's product checks for infinities on every call.
    const double tr = line.turn.real(), ti = line.turn.imag();
    const auto c = static_cast<float>(tr), s = static_cast<float>(ti);
    const float ar = line.amplitude.real(), ai = line.amplitude.imag();
    const float outRe = x.real() - (ar * c - ai * s), outIm = x.imag() - (ar * s + ai * c);
    // The band turned down by the line's frequency.
    const float zr = x.real() * c + x.imag() * s, zi = x.imag() * c - x.real() * s;
    const float w0 = weights_[line.at];
    const float w1 = weights_[line.at < half_ ? line.at + half_ : line.at - half_];
    line.sums[0] = {line.sums[0].real() + w0 * zr, line.sums[0].imag() + w0 * zi};
    line.sums[1] = {line.sums[1].real() + w1 * zr, line.sums[1].imag() + w1 * zi};
    const double sr = line.step.real(), si = line.step.imag();
    line.turn = {tr * sr - ti * si, tr * si + ti * sr};
    ++line.fed;
    if (++line.at == span_) {
      line.at = 0;
      Completed(0);
    } else if (line.at == half_) {
      Completed(1);
    }
    return {outRe, outIm};
  }

  // Any thread that owns it: whether a line is followed and taken away now, its frequency and
  // amplitude.
  bool Following() const;
  double LineHz() const { return line_.hz; }
  float LineAmplitude() const { return std::abs(line_.amplitude); }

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
    uint64_t learnt = 0;                          // of them, those it was learnt from, up to 8
    std::complex<float> last{0, 0};               // the last average
    std::complex<float> turned{0, 0};             // the last from the one before it
    int refused = 0;                              // averages refused one after another
  };

  void Filled();                 // another size_ samples are in the ring
  void Completed(size_t which);  // one of the two averages is complete
  void Seek();
  void Learn(std::complex<float> mean);
  float NoisePerSample() const;  // the complex noise's power a sample

  const double rate_;
  // Seeking: spectra of the last size_ samples, every few size_ samples.
  SmallFft fft_;
  const size_t size_;
  std::vector<float> window_;
  float windowGain_ = 0;   // a steady line's power in a spectrum, a part of its power a sample
  float windowNoise_ = 0;  // and the noise's
  std::vector<std::complex<float>> ring_;
  size_t ringAt_ = 0;
  uint64_t windows_ = 0;  // spans of size_ samples seen
  std::vector<std::complex<float>> spectrum_;
  int reachBins_ = 0;           // the spectra's bins from -reachBins_ to reachBins_ are sought
  std::vector<float> power_;    // this spectrum's, over those bins
  std::vector<float> scratch_;  // for its median, then the least levels
  std::vector<float> steady_;   // per spectrum kept, each bin's level over the noise
  size_t spectra_ = 0;          // kept so far
  float noise_ = 0;             // the last spectrum's mean noise in one bin; 0 before any

  // Following: averages over span_ samples, weighted by weights_, every half_ samples.
  const size_t span_, half_;
  std::vector<float> weights_;
  float meanNoise_ = 0;  // an average's noise power, a part of the noise's power a sample
  Line line_;
};

}  // namespace sky
