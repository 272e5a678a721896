#include "platform/producer_wave_input.h"

#include <algorithm>
#include <chrono>

namespace sky {

template <typename Ready>
void ProducerWaveInput::StepGate::WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
  if (ready()) return;
  lock.unlock();
  for (int spin = 0; spin < 4000 && !ready(); ++spin) {
    if (spin > 200) std::this_thread::yield();
  }
  lock.lock();
  changed_.wait(lock, ready);
}

void ProducerWaveInput::StepGate::Arm() {
  std::lock_guard lock(mutex_);
  armed_ = true;
  closed_ = false;
  asked_ = 0;
  made_ = 0;
}

void ProducerWaveInput::StepGate::Pause() {
  std::unique_lock lock(mutex_);
  if (armed_ && !closed_) {
    ++asked_;
    changed_.notify_all();
    WaitUntil(lock, [this] { return closed_ || made_ >= asked_; });
    return;
  }
  // Not gated, or the stop has opened the gate: the live pace.
  lock.unlock();
  idle_.WaitFor(std::chrono::milliseconds(10));
}

void ProducerWaveInput::StepGate::Release() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
  idle_.Signal();
}

void ProducerWaveInput::StepGate::WaitForTurn() {
  std::unique_lock lock(mutex_);
  WaitUntil(lock, [this] { return !armed_ || closed_ || asked_ > made_; });
}

void ProducerWaveInput::StepGate::StepDone() {
  {
    std::lock_guard lock(mutex_);
    ++made_;
  }
  changed_.notify_all();
}

ProducerWaveInput::ProducerWaveInput(SampleSource& source, InputPacing pacing,
                                     std::function<void()> onEnded)
    : source_(source), pacing_(pacing), onEnded_(std::move(onEnded)) {}

ProducerWaveInput::~ProducerWaveInput() {
  // Ends a producer still waiting for the consumer, when the owner did not close the input.
  Reset();
  Close();
  gate_.Release();
  if (thread_.joinable()) thread_.join();
}

std::optional<uint64_t> ProducerWaveInput::StreamLength() const {
  if (!streamEnded_.load()) return std::nullopt;
  return streamBytes_.load();
}

LevelPollPacer* ProducerWaveInput::AudioTimePacer() {
  if (pacing_ != InputPacing::kAsFastAsTaken) return nullptr;
  gateWanted_ = true;
  return &gate_;
}

WaveResult ProducerWaveInput::OpenSource(const WaveFormat& format) {
  chunk_.assign(static_cast<size_t>(format.sampleRate / 100 + 1), 128);
  return WaveResult::kOk;
}

WaveResult ProducerWaveInput::StartSource() {
  if (thread_.joinable()) thread_.join();
  if (gateWanted_) gate_.Arm();
  thread_ = std::thread([this] { Run(); });
  return WaveResult::kOk;
}

void ProducerWaveInput::StopSource() {
  source_.Cancel();
  gate_.Release();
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
    if (fast) gate_.WaitForTurn();
    if (Stopping()) break;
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
    if (fast) gate_.StepDone();
    if (!delivered) return;
    if (!fast) std::this_thread::sleep_until(begin + std::chrono::microseconds((step + 1) * 10000));
  }
  // The gate stays shut: the level monitor waits in its pause, one poll past the end, until the
  // stop, so the number of polls does not depend on how soon the owner stops.
  if (!ended || Stopping()) return;
  if (WaitUntilTaken() && onEnded_) onEnded_();
}

}  // namespace sky
