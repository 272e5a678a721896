/*
 * Wires the table feed, the disk probe and the site together, then starts the server last, once
 * everything its threads call exists.
 */
#include "web/station_web.h"

#include "web/access_token.h"

namespace sky {

// The lambda runs while site_ is initialised, after feed_ and space_, as the members are declared;
// the stored this and &space_ are why the object must stay at one address.
StationWeb::StationWeb(EventLog& log, EchoMeasures measures, WebSiteServices services)
    : feed_(log, std::move(measures)), site_([&] {
        services.snapshot = [this] { return feed_.Current(); };
        services.space = &space_;
        return std::move(services);
      }()) {}

StationWeb::~StationWeb() { server_.reset(); }

std::unique_ptr<StationWeb> StationWeb::Start(StationWebOptions options, EventLog& log,
                                              std::string* error, std::string* notice) {
  WebSiteServices services;
  if (options.tokenFile) {
    services.token = ReadAccessToken(*options.tokenFile, error);
    if (!services.token) return nullptr;
  }
  services.status = std::move(options.status);
  services.encodePng = std::move(options.encodePng);
  // A table recorded with the tone detector before: its events' measurements, from the file
  // beside it.
  EchoMeasures measures;
  // Unreadable measurements only produce a notice, whereas a token file without a token ends the
  // start.
  if (std::string reason; !ReadEchoMeasures(log.Identity().TablePath(), measures, &reason)) {
    if (notice) *notice = reason;
  }
  std::unique_ptr<StationWeb> web(new StationWeb(log, std::move(measures), std::move(services)));
  web->server_ = WebServer::Start(web->site_, options.address, WebServerLimits{}, error);
  if (!web->server_) return nullptr;
  return web;
}

}  // namespace sky
