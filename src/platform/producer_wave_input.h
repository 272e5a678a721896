// A wave input fed from a SampleSource on a thread of its own, either paced like a sound card
// (10 ms of samples every 10 ms, dropping what finds no free buffer) or as fast as the consumer
// takes the buffers, in lock step with the level monitor's polls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/buffered_wave_input.h"
#include "platform/sample_source.h"
#include "recording/level_monitor.h"

namespace sky {

enum class InputPacing { kRealTime, kAsFastAsTaken };

class ProducerWaveInput final : public BufferedWaveInput {
 public:
  // onEnded runs on the producer thread once the stream has ended and its last buffer (filled up
  // with silence) has been handed over.
  ProducerWaveInput(SampleSource& source, InputPacing pacing, std::function<void()> onEnded = {});
  ~ProducerWaveInput() override;

  // For kAsFastAsTaken: the level monitor's pause, which lets the producer on by 10 ms of audio per
  // poll, so the polls follow the audio's time. Null for kRealTime.
  LevelPollPacer* AudioTimePacer();

  // Any thread: the stream's length in samples once its end has been read (before the padded
  // last buffer is handed over), nothing before.
  std::optional<uint64_t> StreamLength() const;

 private:
  class StepGate final : public LevelPollPacer {
   public:
    void Pause() override;
    void Release() override;
    void Arm();
    // Producer thread: waits until the monitor asks for the next step.
    void WaitForTurn();
    void StepDone();

   private:
    // Spins a little before it sleeps: the two sides take turns every 10 ms of audio, far more
    // often than a sleep and a wake-up can be afforded.
    template <typename Ready>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready);

    std::mutex mutex_;
    std::condition_variable changed_;
    // Changed under mutex_; atomic so that the spin can read them without it.
    std::atomic<bool> armed_{false};
    std::atomic<bool> closed_{false};
    std::atomic<uint64_t> asked_{0};
    std::atomic<uint64_t> made_{0};
    WaveInputEvent idle_;
  };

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
  StepGate gate_;
  bool gateWanted_ = false;
};

}  // namespace sky
