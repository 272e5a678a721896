#include "platform/producer_wave_input.h"

#include <chrono>

namespace sky {

void ProducerWaveInput::StepGate::Arm() {
  std::lock_guard lock(mutex_);
  armed_ = true;
  closed_ = false;
  asked_ = made_ = 0;
}

void ProducerWaveInput::StepGate::Pause() {
  std::unique_lock lock(mutex_);
  if (armed_ && !closed_) {
    ++asked_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return closed_ || made_ >= asked_; });
    return;
  }
  // The stream has ended or was stopped: poll at the live pace until the stop.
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
  changed_.wait(lock, [this] { return !armed_ || closed_ || asked_ > made_; });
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
  gate_.Release();
  if (thread_.joinable()) thread_.join();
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
  bool ended = false;
  for (uint64_t step = 0; !Stopping(); ++step) {
    // Steps of 10 ms; at 11025 and 22050 samples per second their lengths alternate.
    const size_t want = static_cast<size_t>((step + 1) * rate / 100 - step * rate / 100);
    if (pacing_ == InputPacing::kAsFastAsTaken) gate_.WaitForTurn();
    if (Stopping()) break;
    const size_t got = source_.Read(chunk_.data(), want);
    const bool delivered = got == 0 || DeliverStep(chunk_.data(), got);
    if (pacing_ == InputPacing::kAsFastAsTaken) gate_.StepDone();
    if (!delivered) break;
    if (got < want) {
      ended = true;
      break;
    }
    if (pacing_ == InputPacing::kRealTime) {
      std::this_thread::sleep_until(begin + std::chrono::microseconds((step + 1) * 10000));
    }
  }
  if (!ended) return;
  // The last buffer is filled up with silence so that the consumer sees all of the stream.
  chunk_.assign(chunk_.size(), 128);
  for (size_t missing = BytesToBufferEnd(); missing > 0 && !Stopping();) {
    const size_t n = std::min(missing, chunk_.size());
    if (!DeliverStep(chunk_.data(), n)) return;
    missing -= n;
  }
  gate_.Release();
  if (WaitUntilTaken() && onEnded_) onEnded_();
}

}  // namespace sky
