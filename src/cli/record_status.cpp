/*
 * Formats one status line from a snapshot, with paced alone choosing between the live form and the
 * file form.
 */
#include "cli/record_status.h"

#include <cstdio>

#include "recording/shared_state.h"

namespace sky {

std::string FormatRecordStatus(const RecordStatus& s) {
  char text[160];
  if (s.paced) {
    std::snprintf(text, sizeof text, "level %3u  trigger %3u  %-9s  events %d  ", s.level,
                  s.triggerLevel,
                  s.recorderMode == RecorderMode::kRecording ? "recording" : "waiting", s.events);
    return text;
  }
  // An unknown length is 0 and returns here too, which keeps the division below from a zero
  // divisor; 90 of 360 s shows 25 %.
  if (s.fileSeconds <= 60) return {};
  std::snprintf(text, sizeof text, "%3.0f %%  %llu of %.0f s recorded, %d events  ",
                100.0 * static_cast<double>(s.secondsDone) / s.fileSeconds,
                static_cast<unsigned long long>(s.secondsDone), s.fileSeconds, s.events);
  return text;
}

}  // namespace sky
