#include "statistics/csv_export.h"

#include <string_view>

#include "common/plain_text.h"
#include "eventlog/audio_folder_files.h"
#include "eventlog/event_name.h"
#include "statistics/hourly_counts.h"

namespace sky {
namespace {

// Writes value into the width characters at out, with leading zeros; value fits the width.
void Digits(char* out, int width, int value) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits, and an optional point with digits after it: "-5", "+0.35", "12".
bool IsPlainNumber(std::string_view text) {
  size_t pos = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  const size_t intStart = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  const bool intDigits = pos > intStart;
  if (pos == text.size()) return intDigits;
  if (text[pos] != '.') return false;
  const size_t fracStart = ++pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos == text.size() && (intDigits || pos > fracStart);
}

// A spreadsheet takes a cell that starts with one of these as a formula; quoting does not stop
// it. A table file can hold any cell text, so such a field is made text by a leading apostrophe.
bool WouldBeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos &&
         !IsPlainNumber(text);
}

void Field(std::string& out, std::string_view text) {
  const std::string_view prefix = WouldBeAFormula(text) ? "'" : "";
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(prefix).append(text);
    return;
  }
  out += '"';
  out += prefix;
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string EventsCsv(const EventRows& rows, const std::filesystem::path& audioFolder) {
  const AudioFolderFiles files(audioFolder);
  const std::string folder = std::filesystem::absolute(audioFolder).lexically_normal().string();
  std::string out = "number,start_utc,duration_s,audio_file";
  out += kLineEnd;
  out.reserve(rows.size() * (48 + folder.size()));
  for (const EventRowView row : rows) {
    const std::string_view name = row[kNameColumn];
    const StartMinute s = ParseEventStart(name);
    char start[] = "0000-00-00T00:00Z";
    Digits(start, 4, s.year);
    Digits(start + 5, 2, s.month);
    Digits(start + 8, 2, s.day);
    Digits(start + 11, 2, s.hour);
    Digits(start + 14, 2, s.minute);
    Field(out, Trimmed(row[kNumberColumn], " "));
    out += ',';
    out += start;
    out += ',';
    Field(out, Trimmed(row[kDurationColumn], " "));
    out += ',';
    // Looked up first: building a path for every row would cost more than the rest of the row.
    if (!files.Empty() && files.HasAudioFile(name)) {
      if (const auto wav = AudioFilePath(folder, name)) Field(out, wav->string());
    }
    out += kLineEnd;
  }
  return out;
}

}  // namespace sky
