// The station's web page and JSON API for a recording, as either front end serves it: the table
// followed through snapshots, the free disk of its audio folder, the site and its server. The
// front end gives the live values and the PNG encoder; everything else is the same for both.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/free_space.h"
#include "eventlog/event_log.h"
#include "web/echo_measures.h"
#include "web/listen_address.h"
#include "web/table_snapshot.h"
#include "web/web_server.h"
#include "web/web_site.h"

namespace sky {

struct StationWebOptions {
  ListenAddress address;
  std::optional<std::string> tokenFile;
  // Server threads: the live values, read from the recorder's lock-free ones.
  std::function<StationStatus()> status;
  // Server threads: a picture as PNG bytes.
  std::function<bool(const PixelSurface&, std::string&)> encodePng;
};

class StationWeb {
 public:
  // The table's thread, after the table is ready and before recording starts: reads the token
  // and starts the server. Null with the reason in error. notice: why the measurements of the
  // table's earlier events are not shown, empty when they are (or there are none). The log must
  // outlive the object.
  static std::unique_ptr<StationWeb> Start(StationWebOptions options, EventLog& log,
                                           std::string* error, std::string* notice = nullptr);
  // The table's thread: waits for the requests under way.
  ~StationWeb();
  StationWeb(const StationWeb&) = delete;
  StationWeb& operator=(const StationWeb&) = delete;

  // The table's thread, while serving.
  int Port() const { return server_->Port(); }

  // Any thread, while the table's thread waits for it: stops the server, after the requests
  // under way. Destruction does it too.
  void StopServing() { server_.reset(); }

  // The table's thread, inside the row append, just before the event's row: what the tone
  // detector measured of it.
  void Measured(std::string_view name, EchoMeasure measure) {
    feed_.Measured(name, std::move(measure));
  }

 private:
  StationWeb(EventLog& log, EchoMeasures measures, WebSiteServices services);

  SnapshotFeed feed_;
  StatvfsFreeSpace space_;
  WebSite site_;
  std::unique_ptr<WebServer> server_;  // stopped first: its threads use the members above
};

}  // namespace sky
