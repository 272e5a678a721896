// A tone detector's measurement as the line of the echoes file beside the table; the same for
// both front ends.
#pragma once

#include <string_view>

#include "eventlog/echo_log.h"
#include "recording/tone_event_recorder.h"

namespace sky {

// Any thread. eventName: the counted event's name, empty for rejected interference.
EchoLine EchoLineOf(const ToneMeasurement& measurement, std::string_view eventName);

}  // namespace sky
