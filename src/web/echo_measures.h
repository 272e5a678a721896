// What the tone detector measured of a table's events, as the web page shows them: from the
// echoes file beside a table recorded earlier, and from the recorder as each event is counted.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sky {

struct EchoMeasure {
  std::string kind;  // underdense, overdense, aircraft, lightning, burst or other
  double snrDb = 0;
  double dopplerHz = 0;
  bool operator==(const EchoMeasure&) const = default;
};

// By event name.
using EchoMeasures = std::unordered_map<std::string, EchoMeasure>;

// The counted events of an echoes file's text (its rejected interference and malformed lines are
// left out; a name given twice keeps its last line, as the file's last write is the newest).
EchoMeasures EchoMeasuresOfText(std::string_view text);

// The echoes file beside the table at tablePath; empty when there is none. False with the
// reason when it is there but cannot be read.
bool ReadEchoMeasures(const std::filesystem::path& tablePath, EchoMeasures& out,
                      std::string* error);

}  // namespace sky
