// Which bytes of a file a Range request header asks for: one range of the forms first-last,
// first- and -suffix (the last bytes). A header that cannot be understood, names another unit or
// asks for several ranges is ignored and the whole file is sent, as HTTP allows; a range that
// starts at or after the end (or an empty suffix) cannot be satisfied.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sky {

struct ByteRangeAnswer {
  enum class Kind { kWhole, kPart, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  uint64_t first = 0;   // kPart: the first byte sent
  uint64_t length = 0;  // kPart: how many, at least one
};

// header: the Range header's value, missing when the request had none. size: the file's.
ByteRangeAnswer ChooseByteRange(std::optional<std::string_view> header, uint64_t size);

}  // namespace sky
