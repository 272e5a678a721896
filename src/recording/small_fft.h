// An in-place complex FFT of one fixed power-of-two size, in single precision, for the tone
// detector's short frames: its tables are built once, so a transform allocates nothing.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace sky {

class SmallFft {
 public:
  // size: a power of two, 2..65536. Throws std::invalid_argument otherwise.
  explicit SmallFft(size_t size);
  size_t Size() const { return size_; }
  // Any one thread at a time: forward transform of Size() values, unscaled.
  void Forward(std::complex<float>* data) const;
  // Any one thread at a time: out = the transform of Size() / 2 values from half followed by as
  // many zeros (a frame padded for a finer spectrum), for half the work of the reordering.
  void ForwardOfHalf(const std::complex<float>* half, std::complex<float>* out) const;

 private:
  void LaterStages(float* data) const;

  size_t size_;
  std::vector<size_t> reversed_;
  std::vector<std::complex<float>> twiddles_;
  std::vector<std::complex<float>> stageTwiddles_;  // from the second stage on, stage by stage
  // The same, two at a time for the vector butterflies: the real parts twice each, then the
  // imaginary parts, the first of each negated.
  std::vector<float> pairedTwiddles_;
};

}  // namespace sky
