// A stream of 8-bit unsigned mono samples at a fixed rate: a decoded sound file, standard input
// or a generator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sky {

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // Source thread: fills out with up to count samples; fewer only at the end of the stream.
  virtual size_t Read(uint8_t* out, size_t count) = 0;
  // Any thread: a Read in progress or to come returns soon, with what it has.
  virtual void Cancel() {}
};

}  // namespace sky
