/*
 * Splits the text at its last colon, checks the host as IPv4 and the port as a whole decimal
 * number, and reports failures through one lambda that quotes the input.
 */
#include "web/listen_address.h"

#include <arpa/inet.h>

#include <charconv>

namespace sky {

std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ListenAddress> {
    if (error) *error = "'" + std::string(text) + "': " + why;
    return std::nullopt;
  };
  ListenAddress address;
  std::string_view port = text;
  // Without a colon the default host stays; ":8080" gives an empty host, which inet_pton refuses.
  if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    address.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    in_addr parsed{};
    if (inet_pton(AF_INET, address.host.c_str(), &parsed) != 1) {
      return fail("expected [ADDR:]PORT with an IPv4 address such as 127.0.0.1");
    }
  }
  int number = -1;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The end check refuses "80x"; "-1" parses but fails the range.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number < 0 ||
      number > 65535) {
    return fail("expected a port 0..65535");
  }
  address.port = number;
  return address;
}

}  // namespace sky
