// Which bytes a Range header selects, form by form, against a file of 1000 bytes and an empty one.
#include "web/byte_range.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

using Kind = ByteRangeAnswer::Kind;

TEST(ByteRange, ChoosesTheBytesOfEachForm) {
  struct Case {
    std::optional<std::string_view> header;
    uint64_t size;
    Kind kind;
    uint64_t first, length;
  } cases[] = {
      {std::nullopt, 1000, Kind::kWhole, 0, 0},
      {"bytes=0-99", 1000, Kind::kPart, 0, 100},
      {"bytes=990-1999", 1000, Kind::kPart, 990, 10},  // past the end: up to the end
      {"bytes=999-999", 1000, Kind::kPart, 999, 1},
      {"bytes=500-", 1000, Kind::kPart, 500, 500},
      {"bytes=-1", 1000, Kind::kPart, 999, 1},
      {"bytes=-100", 1000, Kind::kPart, 900, 100},
      {"bytes=-1000", 1000, Kind::kPart, 0, 1000},
      {"bytes=-5000", 1000, Kind::kPart, 0, 1000},  // more than the file: all of it
      {"bytes=-99999999999999999999999", 1000, Kind::kPart, 0, 1000},
      {"Bytes = -10 ", 1000, Kind::kPart, 990, 10},
      {"bytes=-0", 1000, Kind::kUnsatisfiable, 0, 0},
      {"bytes=1000-", 1000, Kind::kUnsatisfiable, 0, 0},
      {"bytes=1000-2000", 1000, Kind::kUnsatisfiable, 0, 0},
      {"bytes=99999999999999999999999-", 1000, Kind::kUnsatisfiable, 0, 0},
      {"bytes=0-", 0, Kind::kUnsatisfiable, 0, 0},
      {"bytes=-10", 0, Kind::kUnsatisfiable, 0, 0},
      // Not understood, or not one range: the whole file.
      {"bytes=20-10", 1000, Kind::kWhole, 0, 0},
      {"bytes=-", 1000, Kind::kWhole, 0, 0},
      {"bytes=--5", 1000, Kind::kWhole, 0, 0},
      {"bytes=+5-", 1000, Kind::kWhole, 0, 0},
      {"bytes=5", 1000, Kind::kWhole, 0, 0},
      {"bytes=0-1,5-9", 1000, Kind::kWhole, 0, 0},
      {"lines=0-1", 1000, Kind::kWhole, 0, 0},
      {"", 1000, Kind::kWhole, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string label(c.header.value_or("(none)"));
    const ByteRangeAnswer answer = ChooseByteRange(c.header, c.size);
    EXPECT_EQ(answer.kind, c.kind) << label << " of " << c.size;
    if (c.kind == Kind::kPart) {
      EXPECT_EQ(answer.first, c.first) << label;
      EXPECT_EQ(answer.length, c.length) << label;
    }
  }
}

}  // namespace
}  // namespace sky
