// Raw 8-bit unsigned mono samples read from a file descriptor (standard input by default).
#pragma once

#include <atomic>

#include "recording/sample_source.h"

namespace sky {

class StdinSampleSource final : public SampleSource {
 public:
  explicit StdinSampleSource(int fd = 0) : fd_(fd) {}
  // Source thread: blocks until count bytes came or the stream ended (or Cancel).
  size_t Read(uint8_t* out, size_t count) override;
  void Cancel() override { cancelled_.store(true); }

 private:
  int fd_;
  std::atomic<bool> cancelled_{false};
  bool ended_ = false;
};

}  // namespace sky
