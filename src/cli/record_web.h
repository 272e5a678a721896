// `record --http`: the station's web page and JSON API, served while it records from threads of
// their own. They read the table through snapshots and the live values through the recorder's
// lock-free ones, so they never hold the recorder up.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/headless_host.h"
#include "eventlog/event_log.h"
#include "recording/recording_clock.h"
#include "recording/shared_state.h"
#include "web/echo_measures.h"
#include "web/listen_address.h"
#include "web/station_web.h"

namespace sky {

struct RecordWebOptions {
  ListenAddress address;
  std::optional<std::string> tokenFile;
};

class RecordWeb {
 public:
  // Main thread, after the table is ready and before recording starts: reads the token, starts
  // the server and says where it is on standard error. Null with the reason in error. The
  // references must outlive the object.
  static std::unique_ptr<RecordWeb> Start(const RecordWebOptions& options, EventLog& log,
                                          HeadlessHost& host, const SharedRecordingState& shared,
                                          const RecordingClock& clock, std::string* error);

  int Port() const { return station_->Port(); }

  // The recorder's side, inside the row append, just before the event's row: what the tone
  // detector measured of it.
  void Measured(std::string_view name, EchoMeasure measure) {
    station_->Measured(name, std::move(measure));
  }

 private:
  explicit RecordWeb(std::unique_ptr<StationWeb> station) : station_(std::move(station)) {}

  std::unique_ptr<StationWeb> station_;
};

}  // namespace sky
