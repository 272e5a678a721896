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

 private:
  size_t size_;
  std::vector<size_t> reversed_;
  std::vector<std::complex<float>> twiddles_;
};

}  // namespace sky
