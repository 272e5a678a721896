// The commands take each option once: a second one would otherwise be decided silently by
// whichever value the parser met last.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace sky {

// True when option was met before in this command line; notes it in given.
inline bool GivenBefore(std::vector<std::string_view>& given, std::string_view option) {
  if (std::find(given.begin(), given.end(), option) != given.end()) return true;
  given.push_back(option);
  return false;
}

}  // namespace sky
