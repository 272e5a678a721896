// Readable GoogleTest names for parameterised cases whose parameter is a text of any bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

// "n<index>_" and the text with every byte that is not an ASCII letter or digit as '_': the
// index keeps names unique where two texts differ only in such bytes.
inline std::string ReadableCaseName(size_t index, std::string_view text) {
  std::string name = "n" + std::to_string(index) + "_";
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name.push_back(plain ? c : '_');
  }
  if (text.empty()) name += "empty";
  return name;
}

}  // namespace sky
