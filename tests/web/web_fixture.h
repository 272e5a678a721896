// A table with its audio folder on disk and a WebSite over its snapshots, for the tests of the
// web page's answers and of the server in front of it.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eventlog/event_log.h"
#include "recording/event_text.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"
#include "web/table_snapshot.h"
#include "web/web_site.h"

namespace sky::test {

// A picture's stand-in for PNG bytes: its size and a sum of its pixels, enough to tell two apart.
inline bool FakePng(const PixelSurface& surface, std::string& bytes) {
  uint64_t sum = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) sum = sum * 31 + surface.Pixel(x, y);
  }
  bytes = "PNG " + std::to_string(surface.Width()) + "x" + std::to_string(surface.Height()) + " " +
          std::to_string(sum);
  return true;
}

class FixedFreeSpace final : public FreeSpaceSource {
 public:
  std::optional<uint64_t> FreeBytes(const std::filesystem::path&) const override {
    return 123456789;
  }
};

struct WebFixture {
  explicit WebFixture(std::optional<std::string> token = std::nullopt)
      : folder("sky_web"), log(folder.path()) {
    std::filesystem::create_directories(log.Identity().AudioFolder);
    feed = std::make_unique<SnapshotFeed>(log);
    WebSiteServices services;
    services.snapshot = [this] { return feed->Current(); };
    services.status = [this] { return status; };
    services.encodePng = FakePng;
    services.space = &space;
    services.token = std::move(token);
    site = std::make_unique<WebSite>(std::move(services));
    status.nowUnix = 1798192800;  // 2026-12-25T10:00:00Z
    status.startedUnix = 1798189200;
    status.triggerLevel = 20;
  }

  // An event row, with its WAV file (a 0.2 s tone in a second of quiet) when withFile.
  void AddEvent(const std::string& name, bool withFile = true) {
    if (withFile) {
      std::vector<uint8_t> samples(11025, 128);
      for (size_t i = 2000; i < 2000 + 11025 / 5; ++i) {
        samples[i] = static_cast<uint8_t>(128 + std::lround(50 * std::sin(i * 0.5)));
      }
      WriteWav8(log.Identity().AudioFolder / (name + ".wav"), 11025, samples);
    }
    log.Table().AppendEventRow(
        name, " 1.00",
        withFile ? std::optional<std::string>(std::string(kFileSavedMark)) : std::nullopt);
  }

  WebReply Get(const std::string& path, std::map<std::string, std::string> query = {},
               std::vector<std::string> tokens = {}) {
    WebRequest request;
    request.method = "GET";
    request.path = path;
    request.query = std::move(query);
    request.offeredTokens = std::move(tokens);
    return site->Handle(request);
  }

  TempFolder folder;
  EventLog log;
  FixedFreeSpace space;
  StationStatus status;
  std::unique_ptr<SnapshotFeed> feed;
  std::unique_ptr<WebSite> site;
};

}  // namespace sky::test
