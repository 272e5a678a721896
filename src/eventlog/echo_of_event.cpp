/*
 * Finds the kept measurement of one event in the echoes file beside its table and words it for
 * display. EchoOfEvent reads the file whole and gives nothing when it is missing, unreadable or
 * without a match; EchoSummary turns a found line into text.
 */
#include "eventlog/echo_of_event.h"

#include <cstdio>
#include <system_error>

#include "common/safe_file.h"
#include "eventlog/echo_line_reading.h"

namespace sky {

std::optional<EchoLine> EchoOfEvent(const std::filesystem::path& tablePath,
                                    std::string_view eventName) {
  if (eventName.empty()) return std::nullopt;
  const std::filesystem::path path = EchoFilePath(tablePath);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::string text;
  if (!ReadWholeFile(path, text)) return std::nullopt;
  std::optional<EchoLine> found;
  const std::string_view all = text;
  size_t from = 0;
  while (from < all.size()) {
    size_t end = all.find('\n', from);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<EchoLine> echo = ParseEchoLine(line);
    // The search goes on after a match, so when a name occurs twice the later line wins.
    if (echo && echo->kept && echo->name == eventName) found = std::move(echo);
  }
  return found;
}

std::string EchoSummary(const EchoLine& echo, bool brief) {
  char text[96];
  // The plus flag writes the sign of a positive shift too: 35 becomes +35.0.
  std::snprintf(text, sizeof text, brief ? ", %.1f дБ, %+.1f Гц" : ", ОСШ %.1f дБ, Доплер %+.1f Гц",
                echo.peakSnrDb, echo.dopplerHz);
  return echo.kind + text;
}

}  // namespace sky
