#include "recording/level_monitor.h"

namespace sky {

Tlevel::Tlevel(const Setup& setup) : setup_(setup) {}

Tlevel::~Tlevel() {
  if (thread_.joinable()) {
    Terminate();
    setup_.pacer->Release();
    thread_.join();
  }
}

void Tlevel::Resume() {
  thread_ = std::thread([this] { Execute(); });
}

void Tlevel::Join() {
  if (thread_.joinable()) thread_.join();
}

void Tlevel::Execute() {
  LevelMeter meter(setup_.sampleRate);
  LevelMonitorHost& host = *setup_.host;
  auto showLevel = [&] {
    host.ShowLevel(meter.DisplayLevel());
    const uint8_t mode = setup_.shared->recorderMode.load();
    if (mode != *setup_.shownMode) {
      host.ShowRecorderMode(mode);
      *setup_.shownMode = mode;
    }
  };
  auto readOptions = [&] { meter.SetOptions(host.ReadAutoLevelOptions()); };
  auto applyAutoLevel = [&] {
    const uint8_t level = BoundTriggerLevel(meter.AutoLevel());
    setup_.shared->triggerLevel.store(level);
    host.ApplyAutoLevel(level);
  };

  while (!terminated_.load()) {
    uint64_t position = 0;
    if (setup_.input->Position(&position) != WaveResult::kOk) continue;
    setup_.pacer->Pause();
    // The device may be writing these buffers meanwhile; a torn reading only moves the dial.
    meter.Measure(setup_.buffers, position);
    setup_.sync->Run(showLevel);
    if (meter.TakeOptionsTurn()) setup_.sync->Run(readOptions);
    if (meter.StepAutoLevel()) setup_.sync->Run(applyAutoLevel);
  }
  finished_.store(true);
}

}  // namespace sky
