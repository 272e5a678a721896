// The line that `record` keeps up to date on a terminal: the level, the trigger level, the mode
// and the events while it records in real time, the progress through a file otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "recording/shared_state.h"

namespace sky {

struct RecordStatus {
  bool paced = false;  // real time: a sound card or --realtime
  uint32_t level = 0;  // the dial's level
  uint32_t triggerLevel = 0;
  RecorderMode recorderMode = RecorderMode::kNone;
  int events = 0;
  uint64_t secondsDone = 0;
  double fileSeconds = 0;  // the input file's length; 0 when not known
};

// The text after a carriage return; empty when there is nothing to show (a file of a minute or
// less read as fast as possible).
std::string FormatRecordStatus(const RecordStatus& status);

}  // namespace sky
