// The access token of a web server on a shared network: read from a file of its own, offered by
// every request (a header or a cookie), compared in constant time and never written anywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

inline constexpr size_t kMinTokenLength = 16;
inline constexpr size_t kMaxTokenLength = 256;

// The file's first line without its line end. Empty with the reason when the file cannot be
// read or the token is shorter than kMinTokenLength, longer than kMaxTokenLength, or holds
// anything but ASCII letters, digits and - . _ ~ (so that it fits a header and a cookie as is).
std::optional<std::string> ReadAccessToken(const std::filesystem::path& file, std::string* error);

// Whether offered is token; the time taken depends on the lengths only.
bool SameToken(std::string_view token, std::string_view offered);

}  // namespace sky
