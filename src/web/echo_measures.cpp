/*
 * Collects the measures of kept echoes, keyed by name, from the echo file that belongs to a table.
 * ReadEchoMeasures finds and loads the file, and EchoMeasuresOfText parses it line by line.
 */
#include "web/echo_measures.h"

#include <system_error>

#include "common/safe_file.h"
#include "eventlog/echo_line_reading.h"
#include "eventlog/echo_log.h"

namespace sky {

EchoMeasures EchoMeasuresOfText(std::string_view text) {
  EchoMeasures measures;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto echo = ParseEchoLine(line);
    // Lines that do not parse, have no name or are not kept are skipped without an error.
    if (!echo || echo->name.empty() || !echo->kept) continue;
    // When a name occurs again, the later line wins.
    measures.insert_or_assign(echo->name,
                              EchoMeasure{echo->kind, echo->peakSnrDb, echo->dopplerHz});
  }
  return measures;
}

bool ReadEchoMeasures(const std::filesystem::path& tablePath, EchoMeasures& out,
                      std::string* error) {
  out.clear();
  const std::filesystem::path path = EchoFilePath(tablePath);
  std::error_code ec;
  // No echo file is a success with an empty result.
  if (!std::filesystem::exists(path, ec)) return true;
  std::string text;
  if (!ReadWholeFile(path, text, error)) return false;
  out = EchoMeasuresOfText(text);
  return true;
}

}  // namespace sky
