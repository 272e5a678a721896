/*
 * Turns a Range header value and a file size into the bytes to send. ChooseByteRange splits the
 * value at the equals sign and the dash, Number reads the ends, and Part converts an inclusive
 * pair into a start and a length. Text that does not parse yields the default answer, the whole
 * file.
 */
#include "web/byte_range.h"

#include <cctype>
#include <limits>

namespace sky {
namespace {

using Kind = ByteRangeAnswer::Kind;
constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits only; a number too large for 64 bits reads as the largest one, which is past the end of
// every file.
std::optional<uint64_t> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so value cannot wrap; once it is kHuge, further digits leave it
    // there.
    value = value > (kHuge - digit) / 10 ? kHuge : value * 10 + digit;
  }
  return value;
}

bool IsBytesUnit(std::string_view unit) {
  constexpr std::string_view kBytes = "bytes";
  if (unit.size() != kBytes.size()) return false;
  for (size_t i = 0; i < unit.size(); ++i) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(unit[i])) != kBytes[i]) return false;
  }
  return true;
}

// Both ends are inclusive, so 0 and 499 give a length of 500.
ByteRangeAnswer Part(uint64_t first, uint64_t last) {
  return {Kind::kPart, first, last - first + 1};
}

}  // namespace

ByteRangeAnswer ChooseByteRange(std::optional<std::string_view> header, uint64_t size) {
  if (!header) return {};
  const std::string_view text = Trimmed(*header);
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || !IsBytesUnit(Trimmed(text.substr(0, equals)))) return {};
  const std::string_view ranges = Trimmed(text.substr(equals + 1));
  if (ranges.find(',') != std::string_view::npos) return {};
  const size_t dash = ranges.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view from = ranges.substr(0, dash);
  const std::string_view to = ranges.substr(dash + 1);
  if (from.empty()) {
    const auto suffix = Number(to);
    if (!suffix) return {};
    // An empty file must be caught here, since size - 1 below would wrap.
    if (*suffix == 0 || size == 0) return {Kind::kUnsatisfiable};
    // For 1000 bytes, -200 starts at 800; -5000 is longer than the file and starts at 0.
    return Part(*suffix >= size ? 0 : size - *suffix, size - 1);
  }
  const auto first = Number(from);
  if (!first) return {};
  std::optional<uint64_t> last;
  if (!to.empty()) {
    last = Number(to);
    // A reversed range such as 500-400 counts as malformed, not as unsatisfiable.
    if (!last || *last < *first) return {};
  }
  if (*first >= size) return {Kind::kUnsatisfiable};
  // The last byte is cut to the file's end: 900-5000 of 1000 bytes gives 100 bytes from 900. The
  // check above has ruled out size 0.
  return Part(*first, last && *last < size ? *last : size - 1);
}

}  // namespace sky
