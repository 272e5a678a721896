#include "cli/record_web.h"

#include <chrono>
#include <cstdio>

#include "cli/surface_png.h"
#include "web/access_token.h"

namespace sky {

RecordWeb::RecordWeb(EventLog& log, EchoMeasures measures, WebSiteServices services)
    : feed_(log, std::move(measures)), site_([&] {
        services.snapshot = [this] { return feed_.Current(); };
        services.space = &space_;
        return std::move(services);
      }()) {}

RecordWeb::~RecordWeb() { server_.reset(); }

std::unique_ptr<RecordWeb> RecordWeb::Start(const RecordWebOptions& options, EventLog& log,
                                            HeadlessHost& host, const SharedRecordingState& shared,
                                            const RecordingClock& clock, std::string* error) {
  WebSiteServices services;
  if (options.tokenFile) {
    services.token = ReadAccessToken(*options.tokenFile, error);
    if (!services.token) return nullptr;
  }
  const int64_t started = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  // Server threads: every value read here is an atomic of the recorder's.
  services.status = [&host, &shared, &clock, started] {
    StationStatus status;
    status.level = host.CurrentLevel();
    status.triggerLevel = shared.triggerLevel.load();
    status.eventOpen = shared.recorderMode.load() == RecorderMode::kRecording;
    status.lostSeconds = host.LostSeconds();
    status.nowUnix = UnixSecondsFromUtc(clock.NowUtc());
    status.startedUnix = started;
    return status;
  };
  services.encodePng = [](const PixelSurface& surface, std::string& bytes) {
    return EncodePng(surface, bytes);
  };
  // A table recorded with the tone detector before: its events' measurements, from the file
  // beside it.
  EchoMeasures measures;
  if (std::string reason; !ReadEchoMeasures(log.Identity().TablePath(), measures, &reason)) {
    std::fprintf(stderr,
                 "skyecholog-cli record: %s; the web page shows no measurements of the table's "
                 "earlier events\n",
                 reason.c_str());
  }
  std::unique_ptr<RecordWeb> web(new RecordWeb(log, std::move(measures), std::move(services)));
  web->server_ = WebServer::Start(web->site_, options.address, WebServerLimits{}, error);
  if (!web->server_) return nullptr;
  std::fprintf(stderr, "skyecholog-cli record: the web page is at http://%s:%d/\n",
               options.address.host.c_str(), web->server_->Port());
  return web;
}

}  // namespace sky
