// Lets the front end move a recording into another table between events: a station that keeps
// one table a month switches at the first event of a new month.
#pragma once

#include "recording/event_text.h"

namespace sky {

class TableChooser {
 public:
  virtual ~TableChooser() = default;
  // The host's side (inside the recorder's synchronised call), before an event's file is
  // written into the audio folder and before its row is appended: the current table may be
  // replaced by the one that event belongs to. start is the event's UTC start minute.
  virtual void ChooseTableFor(const StartMinute& start) = 0;
};

}  // namespace sky
