// The station's page: one HTML page with its own script and style, served by the program
// itself (nothing from elsewhere), which asks the API for the news every two seconds.
#pragma once

#include <string_view>

namespace sky {

extern const std::string_view kPageHtml;
extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;

}  // namespace sky
