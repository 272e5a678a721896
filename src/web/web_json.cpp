/*
 * Builds the API's answers by joining strings, with no JSON library. Text passes through JsonText,
 * while numbers and null are written bare, so each new text field needs the same escaping. Row
 * objects serve both the event list and the status's last event, and hours are counted as whole
 * hours since the Unix epoch, in the same units as EventHours.
 */
#include "web/web_json.h"

#include <charconv>
#include <cstdio>

#include "common/clock.h"
#include "web/event_file.h"

namespace sky {
namespace {

// Fifteen significant digits hide binary rounding: 0.1 prints as 0.1, not 0.10000000000000001.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Leading spaces are dropped because from_chars does not skip them; the whole rest must parse, so
// " 2.50" gives 2.5 and "2.5s" gives nothing, shown as null.
std::optional<double> DurationSeconds(std::string_view cell) {
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  double seconds = 0;
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), seconds);
  if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return seconds;
}

// One decimal, as the echoes file writes them, so that both say the same.
std::string Tenths(double value) {
  char text[320];  // room for the largest double
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// C++ division truncates toward zero; subtracting one when the signs differ and a remainder is
// left gives the floor, so -1 by 3600 is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters; the cast lets them through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string RowJson(const WebRow& row, size_t index) {
  // The row's position stands in when its number cell is not wholly an integer; index 4 then gives
  // 5.
  int64_t n = static_cast<int64_t>(index) + 1;
  const std::string_view number = row.number;
  int64_t written = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), written);
  if (!number.empty() && ec == std::errc() && end == number.data() + number.size()) n = written;
  const auto start = EventStartUnix(row.name);
  const auto duration = DurationSeconds(row.duration);
  std::string out = "{\"n\":" + std::to_string(n) + ",\"name\":" + JsonText(row.name) +
                    ",\"start\":" + (start ? JsonText(FormatUtcText(*start)) : "null") +
                    ",\"duration\":" + (duration ? Number(*duration) : "null") +
                    ",\"file\":" + (MarksWrittenFile(row.mark) ? "true" : "false");
  if (row.echo) {
    out += ",\"class\":" + JsonText(row.echo->kind) + ",\"snr_db\":" + Tenths(row.echo->snrDb) +
           ",\"doppler_hz\":" + Tenths(row.echo->dopplerHz);
  }
  return out + "}";
}

std::string RowsJson(const TableSnapshot& snapshot, size_t first) {
  std::string out = "[";
  for (size_t i = first; i < snapshot.size(); ++i) {
    // Comparing with first, not 0, keeps a slice from starting with a comma; a first past the end
    // yields "[]".
    if (i > first) out += ',';
    out += RowJson(snapshot[i], i);
  }
  out += ']';
  return out;
}

std::string StatusJson(const StationStatus& status, const TableSnapshot& snapshot,
                       const EventHours& hours, std::optional<uint64_t> freeBytes) {
  const int64_t hour = FloorDiv(status.nowUnix, 3600);
  // Days are turned back into hours: at 90000 s the hour is 25 and the day starts at hour 24, so
  // today covers hours 24 to 47.
  const int64_t dayStart = FloorDiv(status.nowUnix, 86400) * 24;
  std::string out = "{";
  out += "\"events\":" + std::to_string(snapshot.size());
  out += ",\"events_this_hour\":" + std::to_string(hours.InHour(hour));
  out += ",\"events_today\":" + std::to_string(hours.InHours(dayStart, dayStart + 23));
  out += ",\"mode\":" + std::string(status.eventOpen ? "\"recording\"" : "\"waiting\"");
  out += ",\"trigger_level\":" + std::to_string(status.triggerLevel);
  out += ",\"level\":" + std::to_string(status.level);
  out += ",\"audio_lost_seconds\":" + Number(status.lostSeconds);
  out += ",\"free_bytes\":" + (freeBytes ? std::to_string(*freeBytes) : std::string("null"));
  out += ",\"last_event\":" + (snapshot.empty()
                                   ? std::string("null")
                                   : RowJson(snapshot[snapshot.size() - 1], snapshot.size() - 1));
  out += ",\"started\":" + JsonText(FormatUtcText(status.startedUnix));
  out += ",\"now\":" + JsonText(FormatUtcText(status.nowUnix));
  out += ",\"table\":" + JsonText(snapshot.tableName);
  out += "}";
  return out;
}

std::string HoursJson(const EventHours& hours, int64_t nowUnix, int days) {
  const int64_t last = FloorDiv(nowUnix, 3600);
  // With days 3 and now 874800 s, day 10 at 03:00, first is 192 and last 243: 52 entries, hours
  // without events included as zeros.
  const int64_t first = (FloorDiv(nowUnix, 86400) - (days - 1)) * 24;
  std::string out = "{\"days\":" + std::to_string(days) + ",\"hours\":[";
  for (int64_t h = first; h <= last; ++h) {
    if (h > first) out += ',';
    out += "{\"start\":" + JsonText(FormatUtcText(h * 3600)) +
           ",\"count\":" + std::to_string(hours.InHour(h)) + "}";
  }
  out += "]}";
  return out;
}

}  // namespace sky
