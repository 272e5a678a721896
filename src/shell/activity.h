// What the program is doing: nothing, recording or playing the table through. The record button's
// tag in the window; one of them at a time.
#pragma once

#include <cstdint>

namespace sky {

enum class Activity : uint8_t { kNone, kRecording, kPlayback };

}  // namespace sky
