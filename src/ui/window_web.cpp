/*
 * Keeps a StationWeb server running while a recording is on and the settings enable it. The public
 * calls update the settings or the recording flag and then let Follow compare the wish with
 * station_, which is non-null just while the page is served. A start that fails gives a notice and
 * leaves station_ null, so a later Follow tries again.
 */
#include "ui/window_web.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/surface_png.h"
#include "recording/recording_clock.h"
#include "recording/shared_state.h"
#include "web/listen_address.h"
#include "web/station_web.h"

namespace sky {

// The start time reported in the status is taken here, when the object is made, not when serving
// begins.
WindowWeb::WindowWeb(Parts parts)
    : parts_(std::move(parts)),
      startedUnix_(std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count()) {}

WindowWeb::~WindowWeb() = default;

void WindowWeb::SetSettings(const WebServerSettings& settings) {
  // Compared before settings_ is overwritten. A running server is stopped on a change, and Follow
  // starts a new one from the new settings if it is still wanted; equal settings leave it running.
  const bool restart = station_ && !(settings == settings_);
  settings_ = settings;
  if (restart) StopServing();
  Follow();
}

void WindowWeb::SetEnabled(bool on) {
  WebServerSettings changed = settings_;
  changed.enabled = on;
  SetSettings(changed);
}

void WindowWeb::RecordingStarted() {
  recording_ = true;
  Follow();
}

void WindowWeb::RecordingStopped() {
  recording_ = false;
  Follow();
}

std::optional<int> WindowWeb::Port() const {
  if (!station_) return std::nullopt;
  return station_->Port();
}

void WindowWeb::Follow() {
  const bool wanted = recording_ && settings_.enabled;
  if (wanted && !station_) Serve();
  if (!wanted && station_) StopServing();
}

void WindowWeb::Serve() {
  const auto tell = [this](const std::string& why) {
    parts_.notice("the station's web page is not served: " + why);
  };
  std::string error;
  const auto address = ParseListenAddress(settings_.address, &error);
  if (!address) {
    tell("Address=" + settings_.address + " in [Web_Server]: " + error);
    return;
  }
  if (address->NeedsToken() && settings_.tokenFile.empty()) {
    tell(address->host + " may be reached from other machines: it needs TokenFile in [Web_Server]");
    return;
  }
  StationWebOptions options;
  options.address = *address;
  if (!settings_.tokenFile.empty()) options.tokenFile = settings_.tokenFile;
  // Server threads: every value read here is an atomic of the recorder's or the window's.
  options.status = [level = parts_.level, lost = parts_.lostSeconds, &shared = parts_.shared,
                    &clock = parts_.clock, started = startedUnix_] {
    // The callback holds copies of the two functions but references to the shared state and the
    // clock, so both must outlive the server.
    StationStatus status;
    status.level = level();
    status.triggerLevel = shared.triggerLevel.load();
    status.eventOpen = shared.recorderMode.load() == RecorderMode::kRecording;
    status.lostSeconds = lost();
    status.nowUnix = UnixSecondsFromUtc(clock.NowUtc());
    status.startedUnix = started;
    return status;
  };
  options.encodePng = [](const PixelSurface& surface, std::string& bytes) {
    return EncodePng(surface, bytes);
  };
  std::string notice;
  station_ = StationWeb::Start(std::move(options), parts_.log, &error, &notice);
  if (!station_) {
    tell(error);
    return;
  }
  // A notice can come with a successful start; the page is served all the same.
  if (!notice.empty()) {
    parts_.notice(notice + "; the web page shows no measurements of the table's earlier events");
  }
  std::fprintf(stderr, "skyecholog: the web page is at http://%s:%d/\n", address->host.c_str(),
               station_->Port());
}

void WindowWeb::StopServing() {
  if (!station_) return;
  // The server waits for the requests under way (a picture being drawn, a slow client); the
  // recording's calls go on being served meanwhile.
  std::atomic<bool> stopped{false};
  // StopServing blocks, so it runs on its own thread while this one serves the workers' calls
  // until the flag is set.
  std::thread stopper([this, &stopped] {
    station_->StopServing();
    stopped.store(true);
  });
  if (parts_.serveWorkersUntil) {
    parts_.serveWorkersUntil([&stopped] { return stopped.load(); });
  }
  // The thread uses station_ and the local flag, so it must end before either goes. Without
  // serveWorkersUntil this join is the whole wait.
  stopper.join();
  station_.reset();
}

}  // namespace sky
