#include "cli/record_observation.h"

#include <cstdio>

namespace sky {

// Auto-save and shutdown messages go to standard error; the label blinks have no screen here.
class HeadlessObservation::Status final : public StatusDisplay {
 public:
  void ShowMessage(std::string_view text) override { Say(text); }
  void ShowMode(std::string_view) override {}
  void Pause(int) override {}
  void ReportError(std::string_view text) override { Say(text); }

 private:
  static void Say(std::string_view text) {
    std::fprintf(stderr, "\nskyecholog-cli record: %.*s\n", static_cast<int>(text.size()),
                 text.data());
  }
};

// The shutdown sequence stops recording while the main thread holds the workers' lock; the
// lock is let go for the stop, so that a worker waiting for it can end.
class HeadlessObservation::Control final : public RecordingControl {
 public:
  explicit Control(HeadlessObservation& owner) : owner_(owner) {}
  void StopRecording() override {
    std::unique_lock<std::mutex>* held = owner_.held_;
    if (held) held->unlock();
    if (owner_.run_) owner_.run_->Stop();
    if (held) held->lock();
    owner_.parts_.stopRequested.store(true);
  }

 private:
  HeadlessObservation& owner_;
};

HeadlessObservation::HeadlessObservation(Parts parts)
    : parts_(std::move(parts)),
      writer_(parts_.log, parts_.sync, held_, parts_.journal, parts_.rounds),
      history_(
          parts_.clock, [this] { return parts_.log.Identity().TableDir; },
          [](const std::string& e) {
            std::fprintf(stderr, "skyecholog-cli record: history log: %s\n", e.c_str());
          }),
      status_(std::make_unique<Status>()),
      control_(std::make_unique<Control>(*this)) {}

HeadlessObservation::~HeadlessObservation() = default;

AutoSaveChoice HeadlessObservation::AutoSave() const {
  return {parts_.settings.autoSave, parts_.settings.autoSavePeriod};
}

ShutdownSchedule HeadlessObservation::Shutdown() const {
  const Settings& s = parts_.settings;
  return {s.shutDownEnable, s.dayIndex, s.monthIndex, s.hourIndex};
}

TimerTickHooks HeadlessObservation::TickHooks() {
  return {writer_, history_, *status_, *control_, power_};
}

void HeadlessObservation::WithTableHeld(const std::function<void()>& step) {
  auto lock = parts_.sync.Lock();
  held_ = &lock;
  step();
  held_ = nullptr;
}

}  // namespace sky
