// Where the web server listens: "[ADDR:]PORT" with an IPv4 address (127.0.0.1 when left out).
// Only 127.0.0.1 is served without an access token; any other address, 127.0.0.2 included,
// may be reached by others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sky {

inline constexpr std::string_view kOpenAddress = "127.0.0.1";

struct ListenAddress {
  std::string host = std::string(kOpenAddress);  // dotted IPv4
  int port = 0;                                  // 0: the system chooses
  bool NeedsToken() const { return host != kOpenAddress; }
  std::string Text() const { return host + ":" + std::to_string(port); }
};

// Empty with the reason in error when text is not [ADDR:]PORT (port 0..65535).
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string* error);

}  // namespace sky
