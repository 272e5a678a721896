// What the web server answers, without the sockets: the page and its script and style, the JSON
// API, the events' audio files and pictures, and the month's colorgramme. Every request passes
// the token check first (when a token is set), and every file is found by an event name of the
// current table, never by a path from the request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/free_space.h"
#include "common/pixel_surface.h"
#include "web/event_hours.h"
#include "web/station_status.h"
#include "web/table_snapshot.h"

namespace sky {

inline constexpr std::string_view kTokenCookie = "skyecholog_token";
inline constexpr std::string_view kTokenHeader = "X-Skyecholog-Token";
inline constexpr int kMaxChartDays = 31;
inline constexpr size_t kPageEvents = 50;

struct WebRequest {
  std::string method;  // "GET", "HEAD", ...
  std::string path;    // as sent, not decoded
  // The decoded values of the query parameters that the site reads (since, last, days, mode,
  // token); a parameter that was not sent is missing.
  std::map<std::string, std::string> query;
  std::vector<std::string> offeredTokens;  // from the token header, a bearer header, the cookie
  std::string host;                        // the Host header as sent; empty when there was none
};

struct WebReply {
  int status = 200;
  std::string contentType;
  std::string body;
  // Set instead of a body: the file to send (the server answers Range requests on it).
  std::optional<std::filesystem::path> file;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The headers every answer carries: the page loads nothing from elsewhere, runs only its own
// script and may not be framed; no type is guessed from the bytes.
const std::vector<std::pair<std::string, std::string>>& SecurityHeaders();

struct WebSiteServices {
  std::function<std::shared_ptr<const TableSnapshot>()> snapshot;
  std::function<StationStatus()> status;
  // PNG bytes of a picture; false when it cannot be encoded. Called on the server's threads.
  std::function<bool(const PixelSurface&, std::string&)> encodePng;
  const FreeSpaceSource* space = nullptr;
  std::optional<std::string> token;  // every request must offer it when set
};

class WebSite {
 public:
  explicit WebSite(WebSiteServices services);

  // The server's threads, any number at once.
  WebReply Handle(const WebRequest& request);

 private:
  WebReply Route(const WebRequest& request);
  WebReply Status();
  WebReply Events(const WebRequest& request);
  WebReply Hours(const WebRequest& request);
  WebReply Audio(std::string_view name);
  WebReply Picture(std::string_view name, const WebRequest& request);
  WebReply Colorgramme();
  bool Admitted(const WebRequest& request) const;
  std::shared_ptr<const EventHours> HoursOf(const std::shared_ptr<const TableSnapshot>& snapshot);
  std::optional<uint64_t> FreeBytes(const std::filesystem::path& folder);
  std::shared_ptr<const std::string> CachedPicture(const std::string& key,
                                                   const std::function<bool(std::string&)>& draw);

  const WebSiteServices services_;

  std::mutex hoursMutex_;
  uint64_t hoursVersion_ = 0;
  std::shared_ptr<const EventHours> hours_;

  std::mutex spaceMutex_;
  std::chrono::steady_clock::time_point spaceDue_{};
  std::filesystem::path spaceFolder_;
  std::optional<uint64_t> freeBytes_;

  // Pictures already drawn, newest first; a picture of an event never changes.
  std::mutex picturesMutex_;
  std::list<std::pair<std::string, std::shared_ptr<const std::string>>> pictures_;
  // One picture is drawn at a time: the spectrogram uses every core, and the recorder needs one.
  std::mutex drawMutex_;
};

}  // namespace sky
