/*
 * Decides the answer to each request without touching a socket. Handle screens the method, the
 * token and the host, then Route picks by path a page asset, JSON, an audio file or a picture. A
 * handler that needs the table takes one shared snapshot and keeps to it, so its answer stays
 * consistent while the table moves on. The threads share three caches, each under its own mutex:
 * the hourly counts of one table version, the free space of one folder, and the drawn pictures.
 */
#include "web/web_site.h"

#include <cctype>
#include <charconv>

#include "common/clock.h"
#include "eventlog/event_name.h"
#include "eventlog/event_rows.h"
#include "statistics/colorgramme.h"
#include "statistics/event_time_error.h"
#include "statistics/hourly_counts.h"
#include "viewer/wave_view.h"
#include "web/access_token.h"
#include "web/event_file.h"
#include "web/web_json.h"
#include "web/web_page.h"

namespace sky {
namespace {

constexpr size_t kCachedPictures = 128;
constexpr int kPictureWidth = 399;  // what `view` draws unless told otherwise
constexpr auto kFreeSpaceInterval = std::chrono::seconds(2);

WebReply Text(int status, std::string body) {
  WebReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=utf-8";
  reply.body = std::move(body);
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

WebReply NotFound() { return Text(404, "not found\n"); }

WebReply Json(std::string body) {
  WebReply reply;
  reply.contentType = "application/json";
  reply.body = std::move(body);
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

WebReply Asset(std::string_view type, std::string_view body) {
  WebReply reply;
  reply.contentType = std::string(type);
  reply.body = std::string(body);
  reply.headers.emplace_back("Cache-Control", "no-cache");
  return reply;
}

WebReply Png(const std::string& bytes) {
  WebReply reply;
  reply.contentType = "image/png";
  reply.body = bytes;
  reply.headers.emplace_back("Cache-Control", "private, max-age=86400");
  return reply;
}

// Missing and malformed both give nullopt, so callers test query.contains first to tell a default
// from a mistake. The whole text must be a number: "12x" fails because parsing stops before the x,
// "+5" because from_chars takes no plus, and a value too large for int through ec.
std::optional<int> QueryInt(const WebRequest& request, const std::string& name, int low, int high) {
  const auto found = request.query.find(name);
  if (found == request.query.end()) return std::nullopt;
  const std::string& text = found->second;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

// The part of path after prefix and before suffix, when path has both.
std::optional<std::string_view> Between(std::string_view path, std::string_view prefix,
                                        std::string_view suffix) {
  // The size test comes first, as it keeps the length below from wrapping around. "/audio/.wav"
  // still passes, with an empty name.
  if (path.size() < prefix.size() + suffix.size() || !path.starts_with(prefix) ||
      !path.ends_with(suffix)) {
    return std::nullopt;
  }
  return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

// True for a Host header naming this machine's loopback, with or without a port.
bool LoopbackHost(std::string_view host) {
  // "[::1]:8080" splits into "::1" and ":8080", "localhost:8080" at its last colon. An IPv6
  // address without brackets is not recognised: "::1" would split into ":" and ":1".
  std::string_view name = host;
  std::string_view port;
  if (name.starts_with('[')) {
    const size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    port = name.substr(close + 1);
    name = name.substr(1, close - 1);
  } else if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) {
    port = name.substr(colon);
    name = name.substr(0, colon);
  }
  if (!port.empty()) {
    // The port still has its colon here, so 2 to 6 characters mean one to five digits.
    if (port.size() < 2 || port[0] != ':' || port.size() > 6) return false;
    for (const char c : port.substr(1)) {
      if (c < '0' || c > '9') return false;
    }
  }
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "127.0.0.1" || lower == "localhost" || lower == "localhost." || lower == "::1";
}

}  // namespace

// Built once, on first use, and shared by reference from then on. Handle adds these to its
// replies, and the web server uses them for answers made without Handle.
const std::vector<std::pair<std::string, std::string>>& SecurityHeaders() {
  static const std::vector<std::pair<std::string, std::string>> headers{
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
       "media-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; "
       "frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"}};
  return headers;
}

WebSite::WebSite(WebSiteServices services) : services_(std::move(services)) {}

// The order of the tests matters. The link with the token comes before Admitted, because a first
// visit has no cookie or header to offer yet; a token in the query counts on "/" alone. The
// security headers are added after the branches, so refusals carry them too. HEAD is answered like
// GET, and the server leaves out the body.
WebReply WebSite::Handle(const WebRequest& request) {
  WebReply reply;
  if (request.method != "GET" && request.method != "HEAD") {
    reply = Text(405, "this server only reads\n");
    reply.headers.emplace_back("Allow", "GET, HEAD");
  } else if (services_.token && request.path == "/" && request.query.contains("token")) {
    // The link with the token sets the cookie and leads on to the page without it, so that the
    // token stays out of the address bar and the history.
    if (SameToken(*services_.token, request.query.at("token"))) {
      reply = Text(303, "see /\n");
      reply.headers.emplace_back("Location", "/");
      // The cookie lasts 365 days. HttpOnly hides it from the page's script, and SameSite=Strict
      // keeps browsers from sending it with requests that start on another site.
      reply.headers.emplace_back("Set-Cookie", std::string(kTokenCookie) + "=" + *services_.token +
                                                   "; Path=/; Max-Age=31536000; HttpOnly; "
                                                   "SameSite=Strict");
    } else {
      reply = Text(401, "wrong token\n");
    }
  } else if (!services_.token && !request.host.empty() && !LoopbackHost(request.host)) {
    // Served without a token only on this machine's loopback: a page elsewhere that has its own
    // name resolve to 127.0.0.1 must not read the station through the observer's browser.
    reply = Text(421,
                 "this station answers without a token only as 127.0.0.1 or localhost; give it a "
                 "token to reach it by another name\n");
  } else if (!Admitted(request)) {
    reply =
        Text(401, "this station asks for its token: open /?token=TOKEN once, or send the header " +
                      std::string(kTokenHeader) + "\n");
  } else {
    reply = Route(request);
  }
  for (const auto& header : SecurityHeaders()) reply.headers.push_back(header);
  return reply;
}

bool WebSite::Admitted(const WebRequest& request) const {
  if (!services_.token) return true;
  bool admitted = false;
  for (const std::string& offered : request.offeredTokens) {
    // |= does not stop at a match, so every offered token is compared; one good token among them
    // is enough.
    admitted |= SameToken(*services_.token, offered);
  }
  return admitted;
}

WebReply WebSite::Route(const WebRequest& request) {
  const std::string_view path = request.path;
  if (path == "/") return Asset("text/html; charset=utf-8", kPageHtml);
  if (path == "/page.js") return Asset("text/javascript; charset=utf-8", kPageScript);
  if (path == "/page.css") return Asset("text/css; charset=utf-8", kPageStyle);
  if (path == "/api/status") return Status();
  if (path == "/api/events") return Events(request);
  if (path == "/api/hours") return Hours(request);
  if (path == "/colorgramme.png") return Colorgramme();
  if (const auto name = Between(path, "/audio/", ".wav")) return Audio(*name);
  if (const auto name = Between(path, "/picture/", ".png")) return Picture(*name, request);
  return NotFound();
}

// Counts anew only when the table version differs from the cached one. The lock is held while
// counting, so threads asking at once share one count. A caller's pointer stays valid after hours_
// is replaced.
std::shared_ptr<const EventHours> WebSite::HoursOf(
    const std::shared_ptr<const TableSnapshot>& snapshot) {
  std::lock_guard lock(hoursMutex_);
  // hoursVersion_ starts at 0, so without the test of hours_ a first snapshot of version 0 would
  // return null.
  if (!hours_ || hoursVersion_ != snapshot->version) {
    hours_ = std::make_shared<const EventHours>(*snapshot);
    hoursVersion_ = snapshot->version;
  }
  return hours_;
}

std::optional<uint64_t> WebSite::FreeBytes(const std::filesystem::path& folder) {
  if (!services_.space) return std::nullopt;
  std::lock_guard lock(spaceMutex_);
  const auto now = std::chrono::steady_clock::now();
  // An answer is reused for two seconds, but only for the same folder; a change of folder asks
  // again at once.
  if (now >= spaceDue_ || folder != spaceFolder_) {
    freeBytes_ = services_.space->FreeBytes(folder);
    spaceFolder_ = folder;
    spaceDue_ = now + kFreeSpaceInterval;
  }
  return freeBytes_;
}

WebReply WebSite::Status() {
  const auto snapshot = services_.snapshot();
  const StationStatus status = services_.status();
  return Json(StatusJson(status, *snapshot, *HoursOf(snapshot), FreeBytes(snapshot->audioFolder)));
}

// With since, the answer starts at the row after the named event, so a client that passes its
// newest name gets just what was added. since wins over last; with neither, the whole table is
// sent.
WebReply WebSite::Events(const WebRequest& request) {
  const auto snapshot = services_.snapshot();
  size_t first = 0;
  if (const auto since = request.query.find("since"); since != request.query.end()) {
    const auto found = snapshot->Find(since->second);
    if (!found) {
      WebReply reply = Json("{\"error\":\"the table has no event of that name\"}");
      reply.status = 404;
      return reply;
    }
    first = *found + 1;
  } else if (request.query.contains("last")) {
    const auto last = QueryInt(request, "last", 0, 1 << 30);
    if (!last) return Text(400, "last must be a whole number\n");
    // The min keeps the unsigned subtraction from wrapping: of 30 rows, last=10 starts at row
    // index 20 and last=50 at 0.
    first = snapshot->size() - std::min(snapshot->size(), static_cast<size_t>(*last));
  }
  return Json(RowsJson(*snapshot, first));
}

WebReply WebSite::Hours(const WebRequest& request) {
  int days = 3;
  if (request.query.contains("days")) {
    const auto asked = QueryInt(request, "days", 1, kMaxChartDays);
    if (!asked) return Text(400, "days must be 1.." + std::to_string(kMaxChartDays) + "\n");
    days = *asked;
  }
  const auto snapshot = services_.snapshot();
  return Json(HoursJson(*HoursOf(snapshot), services_.status().nowUnix, days));
}

WebReply WebSite::Audio(std::string_view name) {
  const auto snapshot = services_.snapshot();
  const auto file = ServableEventFile(*snapshot, name);
  if (!file) return NotFound();
  WebReply reply;
  reply.contentType = "audio/wav";
  // Only the path is returned. The file is opened later by the server, which answers 404 itself if
  // it is gone by then.
  reply.file = *file;
  return reply;
}

WebReply WebSite::Picture(std::string_view name, const WebRequest& request) {
  ViewMode mode = ViewMode::kOscillogram;
  if (const auto asked = request.query.find("mode"); asked != request.query.end()) {
    if (asked->second == "spectrogram") {
      mode = ViewMode::kSpectrogram;
    } else if (asked->second != "oscillogram") {
      return Text(400, "mode must be oscillogram or spectrogram\n");
    }
  }
  const auto snapshot = services_.snapshot();
  const auto file = ServableEventFile(*snapshot, name);
  if (!file || !services_.encodePng) return NotFound();
  // The mode is part of the key, as one event file has two different pictures.
  const std::string key =
      file->string() + (mode == ViewMode::kSpectrogram ? "|spectrogram" : "|oscillogram");
  const auto png = CachedPicture(key, [&](std::string& bytes) {
    WaveView view;
    view.SetViewMode(mode);
    if (view.FileView(*file, kPictureWidth, kViewHeight) != WaveReadResult::kAccepted) {
      return false;
    }
    PixelSurface surface(kPictureWidth, kViewHeight);
    view.PaintView(surface);
    return services_.encodePng(surface, bytes);
  });
  return png ? Png(*png) : NotFound();
}

WebReply WebSite::Colorgramme() {
  const auto snapshot = services_.snapshot();
  const UtcTime now = UtcFromUnixSeconds(services_.status().nowUnix);
  // Version, year and month are in the key, so a changed table or the start of a new month leads
  // to a new drawing; outdated ones drop off the end of the cache.
  const std::string key = "colorgramme|" + snapshot->audioFolder.string() + "|" +
                          std::to_string(snapshot->version) + "|" + std::to_string(now.year) + "-" +
                          std::to_string(now.month);
  const auto png = CachedPicture(key, [&](std::string& bytes) {
    // The export's counts of this month: its rows as the table has them, the names that give
    // no calendar time left out instead of failing the whole picture.
    EventRows rows;
    for (size_t i = 0; i < snapshot->size(); ++i) {
      const WebRow& row = (*snapshot)[i];
      // The try is inside the loop so that a bad name costs its own row and no other.
      try {
        const StartMinute start = ParseEventStart(row.name);
        if (start.year != now.year || start.month != now.month) continue;
      } catch (const EventTimeError&) {
        continue;
      }
      rows.Append(std::array<std::string_view, 4>{row.number, row.name, row.duration, row.mark});
    }
    if (rows.empty() || !services_.encodePng) return false;
    const std::vector<MonthCounts> months = CountEventsByMonth(rows);
    // The rows were filtered to one month, so exactly one set of counts is expected.
    if (months.size() != 1) return false;
    const std::string title = std::filesystem::path(snapshot->tableName).stem().string();
    return services_.encodePng(DrawColorgramme(months.front(), title), bytes);
  });
  if (!png) return NotFound();
  WebReply reply = Png(*png);
  // Replaces the one-day caching set by Png, because this address stays the same while its picture
  // changes. It relies on Cache-Control being the last header Png adds.
  reply.headers.back().second = "no-cache";
  return reply;
}

// Looks in the cache, waits for the turn to draw, looks again, then draws and stores. draw runs
// under drawMutex_ but without picturesMutex_, so cached pictures are still served meanwhile.
// drawMutex_ is taken before picturesMutex_, and draw must not call CachedPicture itself, or it
// would wait for its own lock.
std::shared_ptr<const std::string> WebSite::CachedPicture(
    const std::string& key, const std::function<bool(std::string&)>& draw) {
  {
    std::lock_guard lock(picturesMutex_);
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
      if (it->first == key) {
        // Moving a hit to the front leaves pictures not asked for lately at the back, where the
        // next overflow removes them.
        pictures_.splice(pictures_.begin(), pictures_, it);
        return it->second;
      }
    }
  }
  std::lock_guard drawing(drawMutex_);
  {
    // Another thread may have drawn it while this one waited.
    std::lock_guard lock(picturesMutex_);
    for (const auto& [k, png] : pictures_) {
      if (k == key) return png;
    }
  }
  auto bytes = std::make_shared<std::string>();
  // A failure is not stored, so the next request tries again.
  if (!draw(*bytes)) return nullptr;
  std::lock_guard lock(picturesMutex_);
  pictures_.emplace_front(key, bytes);
  if (pictures_.size() > kCachedPictures) pictures_.pop_back();
  return bytes;
}

}  // namespace sky
