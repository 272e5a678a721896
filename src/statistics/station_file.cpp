/*
 * Parses "Key = Value" text into a StationInfo and checks observer names. Parsing fills a local
 * object that replaces the caller's only at the end, so a failure leaves station unchanged. Keys
 * are stored in the spelling of kRmobFooterKeys, which the exact lookup in Value relies on.
 */
#include "statistics/station_file.h"

#include <algorithm>

#include "common/plain_text.h"

namespace sky {
namespace {

std::string_view Trim(std::string_view text) { return Trimmed(text, " \t\r"); }

bool IsPrintableAscii(std::string_view text) {
  // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7E). A tab
  // inside the text fails too.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

std::string StationInfo::Value(std::string_view key) const {
  const auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

bool ParseStationFile(std::string_view text, StationInfo& station, std::string* error) {
  StationInfo read;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Without a final newline end is npos and substr takes the rest. Trim also removes the CR of a
    // CR LF ending.
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Skipped lines are counted too, so the number in a message matches the file.
    ++number;
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      if (error) *error = where + "expected Key = Value";
      return false;
    }
    // Only the first "=" separates, so a value may itself contain "=".
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    const auto known =
        std::find_if(kRmobFooterKeys.begin(), kRmobFooterKeys.end(),
                     [&](std::string_view k) { return SameIgnoringAsciiCase(k, key); });
    if (known == kRmobFooterKeys.end()) {
      if (error) *error = where + "unknown key '" + std::string(key) + "'";
      return false;
    }
    if (!IsPrintableAscii(value)) {
      if (error)
        *error = where + "the value of " + std::string(*known) + " must be plain ASCII text";
      return false;
    }
    // A key given twice keeps its last value.
    read.values[std::string(*known)] = std::string(value);
  }
  station = std::move(read);
  return true;
}

bool IsValidObserverName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

}  // namespace sky
