// The live values of a recording that the web page shows beside the table: read from the
// recorder's lock-free values whenever a request asks for them.
#pragma once

#include <cstdint>

namespace sky {

struct StationStatus {
  uint32_t level = 0;       // the input level the dial shows, 0..128
  int triggerLevel = 0;     // 1..127
  bool eventOpen = false;   // the recorder's mode: an event is being recorded
  double lostSeconds = 0;   // audio dropped because the recorder fell behind
  int64_t nowUnix = 0;      // the recording's clock, the one events are named by
  int64_t startedUnix = 0;  // when the program started, wall clock
};

}  // namespace sky
