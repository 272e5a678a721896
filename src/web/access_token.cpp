/*
 * Loads the access token from its file and compares offered tokens with it. ReadAccessToken
 * refuses a token of the wrong length or with other characters, and its reasons name the file and
 * the rule but not the token's text.
 */
#include "web/access_token.h"

#include "common/safe_file.h"

namespace sky {
namespace {

bool TokenCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> ReadAccessToken(const std::filesystem::path& file, std::string* error) {
  std::string text;
  std::string readError;
  if (!ReadWholeFile(file, text, &readError, 4096)) {
    if (error) *error = readError;
    return std::nullopt;
  }
  // Cutting at the first CR or LF handles both line end styles; a file without a line end is taken
  // whole.
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  if (text.size() < kMinTokenLength) {
    return fail("the token must be at least " + std::to_string(kMinTokenLength) + " characters");
  }
  if (text.size() > kMaxTokenLength) {
    return fail("the token may be at most " + std::to_string(kMaxTokenLength) + " characters");
  }
  for (const char c : text) {
    if (!TokenCharacter(c))
      return fail("the token may hold only ASCII letters, digits and - . _ ~");
  }
  return text;
}

bool SameToken(std::string_view token, std::string_view offered) {
  // Without this an empty token would equal an empty offer, as the loop below would compare
  // nothing.
  if (token.empty()) return false;
  // Every byte of the token is looked at whatever the offer holds, so the time tells nothing
  // about how much of it was right.
  unsigned char difference = token.size() == offered.size() ? 0 : 1;
  for (size_t i = 0; i < token.size(); ++i) {
    // A shorter offer is repeated to the token's length. Repeats could match every byte, as "ab"
    // does against "abab", but the length difference has already set the result to unequal. The
    // empty case avoids a modulo by zero.
    const char o = offered.empty() ? '\0' : offered[i % offered.size()];
    difference |= static_cast<unsigned char>(token[i] ^ o);
  }
  return difference == 0;
}

}  // namespace sky
