#include "recording/producer_wave_input.h"

#include <algorithm>
#include <chrono>

namespace sky {

ProducerWaveInput::ProducerWaveInput(SampleSource& source, InputPacing pacing,
                                     std::function<void()> onEnded)
    : source_(source), pacing_(pacing), onEnded_(std::move(onEnded)) {}

ProducerWaveInput::~ProducerWaveInput() {
  // Ends a producer still waiting for the consumer, when the owner did not close the input.
  Reset();
  Close();
  if (thread_.joinable()) thread_.join();
}

std::optional<uint64_t> ProducerWaveInput::StreamLength() const {
  if (!streamEnded_.load()) return std::nullopt;
  return streamBytes_.load();
}

WaveResult ProducerWaveInput::OpenSource(const WaveFormat& format) {
  chunk_.assign(static_cast<size_t>(format.sampleRate / 100 + 1), 128);
  return WaveResult::kOk;
}

WaveResult ProducerWaveInput::StartSource() {
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this] { Run(); });
  return WaveResult::kOk;
}

void ProducerWaveInput::StopSource() {
  source_.Cancel();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ProducerWaveInput::CloseSource() {}

bool ProducerWaveInput::DeliverStep(const uint8_t* data, size_t count) {
  if (pacing_ == InputPacing::kAsFastAsTaken && !WaitUntilTaken()) return false;
  Deliver(data, count);
  return !Stopping();
}

void ProducerWaveInput::Run() {
  const auto rate = static_cast<uint64_t>(SampleRate());
  const auto begin = std::chrono::steady_clock::now();
  const bool fast = pacing_ == InputPacing::kAsFastAsTaken;
  bool ended = false;
  for (uint64_t step = 0; !Stopping(); ++step) {
    // Steps of 10 ms; at 11025 and 22050 samples per second their lengths alternate.
    size_t want = static_cast<size_t>((step + 1) * rate / 100 - step * rate / 100);
    // After the end the last buffer is filled up with silence, at the same pace, so that the
    // consumer sees all of the stream.
    if (ended) want = std::min(want, BytesToBufferEnd());
    if (ended && want == 0) break;
    const size_t got = ended ? 0 : source_.Read(chunk_.data(), want);
    streamBytes_.fetch_add(got);
    if (!ended && got < want) streamEnded_.store(true);
    bool delivered = got == 0 || DeliverStep(chunk_.data(), got);
    if (delivered && got < want) {
      const size_t pad = ended ? want : std::min(want - got, BytesToBufferEnd());
      ended = true;
      std::fill_n(chunk_.begin(), pad, uint8_t{128});
      delivered = pad == 0 || DeliverStep(chunk_.data(), pad);
    }
    if (!delivered) return;
    if (!fast) std::this_thread::sleep_until(begin + std::chrono::microseconds((step + 1) * 10000));
  }
  if (!ended || Stopping()) return;
  if (WaitUntilTaken() && onEnded_) onEnded_();
}

}  // namespace sky
