// Names derived from a table's file name: the base that its audio folder, report and exports share.
#pragma once

#include <string>
#include <string_view>

namespace sky {

// The file-name part (after the last "/", "\" or ":") less its last extension; a point in first
// place does not count: "a.b.evt" gives "a.b", "abc" gives "abc", ".evt" gives ".evt".
std::string TableBaseName(std::string_view tablePath);

}  // namespace sky
