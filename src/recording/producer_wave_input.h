// A wave input fed from a SampleSource on a thread of its own, either paced like a sound card
// (10 ms of samples every 10 ms, dropping what finds no free buffer) or as fast as the consumer
// takes the buffers.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "recording/buffered_wave_input.h"
#include "recording/sample_source.h"

namespace sky {

enum class InputPacing { kRealTime, kAsFastAsTaken };

class ProducerWaveInput final : public BufferedWaveInput {
 public:
  // onEnded runs on the producer thread once the stream has ended and its last buffer (filled up
  // with silence) has been handed over.
  ProducerWaveInput(SampleSource& source, InputPacing pacing, std::function<void()> onEnded = {});
  ~ProducerWaveInput() override;

  // Any thread: the stream's length in samples once its end has been read (before the padded
  // last buffer is handed over), nothing before.
  std::optional<uint64_t> StreamLength() const;

 private:
  WaveResult OpenSource(const WaveFormat& format) override;
  WaveResult StartSource() override;
  void StopSource() override;
  void CloseSource() override;
  void Run();
  bool DeliverStep(const uint8_t* data, size_t count);

  SampleSource& source_;
  InputPacing pacing_;
  std::function<void()> onEnded_;
  std::atomic<uint64_t> streamBytes_{0};
  std::atomic<bool> streamEnded_{false};
  std::vector<uint8_t> chunk_;
  std::thread thread_;
};

}  // namespace sky
