/*
 * Passes on a report of lost audio: the total is kept for LostSeconds, and the loss goes to
 * standard error and the history log.
 */
#include "cli/headless_host.h"

#include <cstdio>
#include <string>

#include "eventlog/history_log.h"

namespace sky {

void HeadlessHost::ReportLostAudio(double lostSeconds, double totalLostSeconds) {
  lost_.store(totalLostSeconds);
  std::fprintf(stderr, "\nskyecholog-cli record: %.0f s of audio lost (%.0f s in all)\n",
               lostSeconds, totalLostSeconds);
  std::string error;
  // The folder is asked for at each report, not remembered; a failed entry is only told, and
  // recording goes on.
  if (!AppendLostAudioHistory(historyFolder_(), clock_.NowUtc(), lostSeconds, &error)) {
    std::fprintf(stderr, "skyecholog-cli record: history log: %s\n", error.c_str());
  }
}

}  // namespace sky
