// The echoes file's lines read back: what FormatEchoLine writes comes back as it was, and a line
// that is anything else is no measurement.
#include "eventlog/echo_line_reading.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

// Writes a line with FormatEchoLine and parses it again, once for a counted echo and once for a
// rejected one, whose name is empty and whose last field is 0.
TEST(EchoLineReading, ReadsBackWhatIsWritten) {
  EchoLine counted;
  counted.name = "5_3_2026_7-9_12";
  counted.start = {2026, 3, 5, 7, 9, 12, 345};
  // The numbers have no more decimals than the file keeps, three for seconds and one for the other
  // two; a finer value would come back rounded and fail the comparisons below.
  counted.seconds = 0.418;
  counted.peakSnrDb = 27.3;
  counted.dopplerHz = -8.1;
  counted.kind = "overdense";
  EchoLine rejected = counted;
  rejected.name.clear();
  rejected.kind = "lightning";
  rejected.kept = false;
  for (const EchoLine& line : {counted, rejected}) {
    const auto read = ParseEchoLine(FormatEchoLine(line));
    // Stops the test on a refused line, since read is dereferenced from here on.
    ASSERT_TRUE(read) << FormatEchoLine(line);
    EXPECT_EQ(read->name, line.name);
    EXPECT_EQ(read->start.year, 2026);
    EXPECT_EQ(read->start.month, 3);
    EXPECT_EQ(read->start.day, 5);
    EXPECT_EQ(read->start.hour, 7);
    EXPECT_EQ(read->start.minute, 9);
    EXPECT_EQ(read->start.second, 12);
    EXPECT_EQ(read->start.millisecond, 345);
    EXPECT_DOUBLE_EQ(read->seconds, 0.418);
    EXPECT_DOUBLE_EQ(read->peakSnrDb, 27.3);
    EXPECT_DOUBLE_EQ(read->dopplerHz, -8.1);
    EXPECT_EQ(read->kind, line.kind);
    EXPECT_EQ(read->kept, line.kept);
  }
}

TEST(EchoLineReading, RefusesAnythingElse) {
  const char* good = "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,underdense,1";
  // The good line must parse first, or the refusals below would prove nothing.
  ASSERT_TRUE(ParseEchoLine(good));
  // After the header and the empty line, each entry differs from good in one place: a field too
  // few or too many, a name not in the event form, a malformed time, a number that is empty, not
  // finite or followed by a unit, a kind with markup or a capital, or a last field other than 0 or
  // 1. Number parsers commonly accept nan and inf, so they need refusing on their own.
  const char* bad[] = {
      kEchoFileHeader,
      "",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,underdense",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,underdense,1,x",
      "../../etc/passwd,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,underdense,1",
      "5_3_2026_7-9_0 ,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-03-05 07:09:12.345Z,0.420,12.5,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-13-05T07:09:12.345Z,0.420,12.5,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12Z,0.420,12.5,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,nan,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,inf,underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5dB,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,,12.5,3.0,underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,<b>meteor</b>,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,Underdense,1",
      "5_3_2026_7-9_0,2026-03-05T07:09:12.345Z,0.420,12.5,3.0,underdense,2",
  };
  for (const char* line : bad) EXPECT_FALSE(ParseEchoLine(line)) << line;
}

}  // namespace
}  // namespace sky
