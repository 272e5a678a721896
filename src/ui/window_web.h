// The station's web page served by the window: the same page and API as the headless recorder's
// --http, served while the window records and the setting ("Веб-страница станции") is on.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/settings.h"

namespace sky {

class EventLog;
class RecordingClock;
class StationWeb;
struct SharedRecordingState;

class WindowWeb {
 public:
  struct Parts {
    EventLog& log;
    const SharedRecordingState& shared;
    const RecordingClock& clock;
    // Server threads: the dial's level and the audio lost so far, from lock-free values.
    std::function<uint32_t()> level;
    std::function<double()> lostSeconds;
    // Main thread: serves the workers' synchronised calls until the condition holds, so that a
    // server that takes its time to stop never holds up the recording.
    std::function<void(const std::function<bool()>&)> serveWorkersUntil;
    // Main thread: a problem that stops the page, to be shown where it can be read later.
    std::function<void(const std::string&)> notice;
  };
  // Main thread, like everything below.
  explicit WindowWeb(Parts parts);
  // Stops the server without serving the workers: the recording has stopped by then.
  ~WindowWeb();
  WindowWeb(const WindowWeb&) = delete;
  WindowWeb& operator=(const WindowWeb&) = delete;

  const WebServerSettings& Settings() const { return settings_; }
  // Serves or stops serving at once when a recording runs.
  void SetSettings(const WebServerSettings& settings);
  void SetEnabled(bool on);

  void RecordingStarted();
  void RecordingStopped();

  // Where the page is served now; empty while it is not.
  std::optional<int> Port() const;

 private:
  void Follow();
  void Serve();
  void StopServing();

  Parts parts_;
  WebServerSettings settings_;
  bool recording_ = false;
  int64_t startedUnix_;
  std::unique_ptr<StationWeb> station_;
};

}  // namespace sky
