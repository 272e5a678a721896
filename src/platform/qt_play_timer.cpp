/*
 * Runs tick at a QTimer's timeout, set precise because Qt's default timers may be 5% off.
 */
#include "platform/qt_play_timer.h"

#include <utility>

namespace sky {

QtPlayTimer::QtPlayTimer(std::function<void()> tick) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

}  // namespace sky
