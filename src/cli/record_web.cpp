/*
 * Starts the web server of a recording and ties it to the recorder through two callbacks, one that
 * gathers the live status and one that encodes a picture as PNG. A failed start returns null with
 * the reason in error; a notice is only printed, and the start still counts as a success.
 */
#include "cli/record_web.h"

#include <chrono>
#include <cstdio>

#include "platform/surface_png.h"

namespace sky {

std::unique_ptr<RecordWeb> RecordWeb::Start(const RecordWebOptions& options, EventLog& log,
                                            HeadlessHost& host, const SharedRecordingState& shared,
                                            const RecordingClock& clock, std::string* error) {
  const int64_t started = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  StationWebOptions web{options.address, options.tokenFile, {}, {}};
  // Server threads: every value read here is an atomic of the recorder's.
  web.status = [&host, &shared, &clock, started] {
    StationStatus status;
    status.level = host.CurrentLevel();
    status.triggerLevel = shared.triggerLevel.load();
    status.eventOpen = shared.recorderMode.load() == RecorderMode::kRecording;
    status.lostSeconds = host.LostSeconds();
    status.nowUnix = UnixSecondsFromUtc(clock.NowUtc());
    status.startedUnix = started;
    return status;
  };
  web.encodePng = [](const PixelSurface& surface, std::string& bytes) {
    return EncodePng(surface, bytes);
  };
  std::string notice;
  auto station = StationWeb::Start(std::move(web), log, error, &notice);
  if (!station) return nullptr;
  if (!notice.empty()) {
    std::fprintf(stderr,
                 "skyecholog-cli record: %s; the web page shows no measurements of the table's "
                 "earlier events\n",
                 notice.c_str());
  }
  // The port is asked of the running server, not taken from the options.
  std::fprintf(stderr, "skyecholog-cli record: the web page is at http://%s:%d/\n",
               options.address.host.c_str(), station->Port());
  return std::unique_ptr<RecordWeb>(new RecordWeb(std::move(station)));
}

}  // namespace sky
