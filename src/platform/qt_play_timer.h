// PlayTimer over a QTimer of the main thread.
#pragma once

#include <QTimer>
#include <functional>

#include "viewer/sequential_playback.h"

namespace sky {

class QtPlayTimer final : public PlayTimer {
 public:
  // tick runs on the main thread at each interval's end while enabled.
  explicit QtPlayTimer(std::function<void()> tick);
  void SetInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
  void Enable() override { timer_.start(); }
  void Disable() override { timer_.stop(); }
  bool Enabled() const { return timer_.isActive(); }
  int Interval() const { return timer_.interval(); }

 private:
  QTimer timer_;
};

}  // namespace sky
