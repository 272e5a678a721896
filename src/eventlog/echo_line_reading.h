// Reading back the lines of NAME.echoes.csv, for those who show a table's measurements again
// (the web page of a table recorded earlier). The file is taken as untrusted: a line that is not
// exactly what FormatEchoLine writes is no measurement.
#pragma once

#include <optional>
#include <string_view>

#include "eventlog/echo_log.h"

namespace sky {

// One line without its line end; empty for the header, a blank line or anything malformed: a
// wrong number of fields, a name that is not an event name, a start that is no UTC time with
// milliseconds, a number that is not finite, a class not of the six, kept other than 0 or 1.
std::optional<EchoLine> ParseEchoLine(std::string_view line);

}  // namespace sky
