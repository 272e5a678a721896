/*
 * Checks that header writing and parsing agree across sample rates and file lengths, from a bare
 * header up to the longest file allowed. Each case copies the length fields into a blank template
 * and parses the result, then decodes one field by hand, so that a byte-order mistake shared by
 * writer and parser would show.
 */
#include "common/wav_header.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sky {
namespace {

// What the recorder writes (the template, then the length fields at the close) is what the
// viewer reads back.
TEST(WavHeaderTest, AWrittenHeaderReadsBackWithItsRateAndDataLength) {
  struct Case {
    int32_t rate;
    uint64_t fileLength;
  };
  for (const Case c : {Case{11025, 44}, Case{22050, 44 + 22050}, Case{44100, 44 + 3 * 44100 + 7},
                       Case{44100, kMaxWavFileLength}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.fileLength) + " bytes");
    WavHeaderBytes h = MakeWavHeaderTemplate(c.rate);
    const WavHeader blank = ParseWavHeader(h.data());
    EXPECT_TRUE(blank.tagsMatch);
    EXPECT_EQ(blank.dataSize, 0u) << "the template's length fields wait for the close";

    const WavLengthField riff = RiffLengthField(c.fileLength);
    const WavLengthField data = DataLengthField(c.fileLength);
    std::copy(riff.begin(), riff.end(), h.begin() + kRiffLengthOffset);
    std::copy(data.begin(), data.end(), h.begin() + kDataLengthOffset);
    if (c.fileLength - kWavHeaderSize <= UINT32_MAX) {
      EXPECT_EQ(MakeWavHeader(c.rate, static_cast<uint32_t>(c.fileLength - kWavHeaderSize)), h)
          << "a header written whole is the template with its lengths set";
    }
    const WavHeader read = ParseWavHeader(h.data());
    EXPECT_TRUE(read.tagsMatch);
    EXPECT_EQ(read.channels, 1);
    EXPECT_EQ(read.bits, 8);
    EXPECT_EQ(read.rate, static_cast<uint32_t>(c.rate));
    EXPECT_EQ(read.dataSize, c.fileLength - kWavHeaderSize);
    // The RIFF length is little-endian and leaves out the first 8 bytes, the tag and the field
    // itself: a 44-byte file stores 36. The top byte is made unsigned before its shift, since 24
    // places can reach an int's sign bit.
    const uint32_t riffValue = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
    EXPECT_EQ(riffValue, c.fileLength - 8);
  }
}

}  // namespace
}  // namespace sky
