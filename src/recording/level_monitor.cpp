/*
 * Carries poll readings and the recorder mode to the host through synchronised calls. The thread
 * sleeps on the polled event, compares the poll count with the last one shown and updates only
 * when it moved. Due automatic levels take a separate path, called per buffer.
 */
#include "recording/level_monitor.h"

namespace sky {

void LevelDisplay::Update() const {
  auto show = [this] {
    host->ShowLevel(polls->TakeHeldLevel());
    const RecorderMode mode = shared->recorderMode.load();
    if (mode != *shownMode) {
      host->ShowRecorderMode(mode);
      *shownMode = mode;
    }
  };
  sync->Run(show);
}

void LevelDisplay::ApplyDueAutoLevel(uint64_t buffer) const {
  const auto level = polls->TakeAutoLevel(buffer);
  if (!level) return;
  shared->triggerLevel.store(*level);
  auto apply = [&] { host->ApplyAutoLevel(*level); };
  sync->Run(apply);
}

Tlevel::Tlevel(const LevelDisplay& display, WaveInputEvent* polled)
    : display_(display), polled_(polled) {}

Tlevel::~Tlevel() {
  if (thread_.joinable()) {
    Terminate();
    thread_.join();
  }
}

void Tlevel::Resume() {
  thread_ = std::thread([this] { Execute(); });
}

void Tlevel::Terminate() {
  // Set before the signal, so the woken thread sees the request.
  terminated_.store(true);
  polled_->Signal();
}

void Tlevel::Join() {
  if (thread_.joinable()) thread_.join();
}

void Tlevel::Execute() {
  uint64_t shownPolls = 0;
  for (bool last = false; !last;) {
    polled_->Wait();
    // The stop's wake-up updates too, so that the dial and the label end on the last poll.
    last = terminated_.load();
    const uint64_t polls = display_.polls->Polls();
    if (polls == shownPolls) continue;
    shownPolls = polls;
    display_.Update();
  }
  // Comes after the last Update, so no host call from this thread follows it.
  finished_.store(true);
}

}  // namespace sky
