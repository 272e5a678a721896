/*
 * Checks how ComputeSpectrumColumns lays the 256-byte frames of a recording over the columns of a
 * picture, and how ColorSpectrum turns the result into colours. With fewer frames than columns,
 * the columns take overlapping frames spread from the first byte to the last; with more, each
 * column keeps the largest magnitude per bin of the frames that fall on it. Expected columns are
 * rebuilt from FrameSpectrum and mostly compared exactly, while PlainSpectrum gives a reference
 * within a tolerance.
 */
#include "viewer/spectrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "viewer/plain_spectrum.h"
#include "viewer/spectrum_color.h"
#include "viewer/wav_fixture.h"

namespace sky {
namespace {

using test::NoiseBytes;

// A negative claimed size makes the header agree with the bytes; any other value lets the header
// promise more than there is.
WaveData Data(std::vector<uint8_t> bytes, uint32_t rate = 11025, int64_t claimed = -1) {
  WaveData d;
  d.header.rate = rate;
  d.header.bits = 8;
  d.header.channels = 1;
  d.header.dataSize =
      claimed < 0 ? static_cast<uint32_t>(bytes.size()) : static_cast<uint32_t>(claimed);
  // Moved only after the size has been read above, since moving empties the vector.
  d.bytes = std::move(bytes);
  return d;
}

std::unique_ptr<SpectrumColumns> Columns(const WaveData& d, int width, unsigned threads = 0) {
  auto c = std::make_unique<SpectrumColumns>();
  ComputeSpectrumColumns(d, width, *c, threads);
  return c;
}

bool AllZero(const FrameMagnitudes& m) {
  return std::all_of(m.begin(), m.end(), [](long double v) { return v == 0; });
}

TEST(SpectrogramTest, OneFrameFillsEveryColumn) {
  const WaveData d = Data(NoiseBytes(256, 5));
  const FrameMagnitudes frame = FrameSpectrum(d.bytes.data(), 11025);
  // Width 1 is the edge case: a step of (size - 256) / (width - 1) would divide by zero there.
  for (int width : {1, 2, 399}) {
    const auto c = Columns(d, width);
    for (int col = 0; col < width; ++col) ASSERT_EQ((*c)[col], frame) << width << " " << col;
    // Columns past the asked width must be zero; at full width there is no such column to look at.
    if (width < kSpectrogramColumns) {
      EXPECT_TRUE(AllZero((*c)[width]));
    }
  }
}

TEST(SpectrogramTest, ExactlyWidthFramesTileTheData) {
  const int width = 50;
  const WaveData d = Data(NoiseBytes(256 * width, 6), 22050);
  const auto c = Columns(d, width);
  for (int col = 0; col < width; ++col) {
    ASSERT_EQ((*c)[col], FrameSpectrum(d.bytes.data() + 256 * col, 22050)) << col;
  }
}

TEST(SpectrogramTest, FewerFramesThanColumnsSpreadFromStartToEnd) {
  const int width = 40;
  const WaveData d = Data(NoiseBytes(256 * 10 + 77, 7));
  const auto c = Columns(d, width);
  // Here (2637 - 256) / 39 = 61.05, so column 1 starts at byte 61, column 2 at 122 and the last at
  // 2381.
  const long double step = (d.bytes.size() - 256.0L) / (width - 1);
  for (int col = 0; col < width; ++col) {
    const auto offset = static_cast<size_t>(col * step);
    ASSERT_EQ((*c)[col], FrameSpectrum(d.bytes.data() + offset, 11025)) << col;
  }
  // The last column must cover exactly the final 256 bytes; a product rounded to just under 2381
  // would start one byte early.
  EXPECT_EQ((*c)[width - 1], FrameSpectrum(d.bytes.data() + d.bytes.size() - 256, 11025));
}

TEST(SpectrogramTest, MoreFramesFoldByMaximumAndIgnoreThePartialFrame) {
  const int width = 30;
  const WaveData d = Data(NoiseBytes(256 * 3 * width + 100, 8), 44100);
  const auto c = Columns(d, width);
  for (int col = 0; col < width; ++col) {
    FrameMagnitudes expected{};
    // 90 whole frames over 30 columns make three each; the 100 bytes left over are no full frame
    // and must not show.
    for (int j = 3 * col; j < 3 * col + 3; ++j) {
      const FrameMagnitudes m = FrameSpectrum(d.bytes.data() + 256 * j, 44100);
      for (int k = 0; k < kSpectrumBins; ++k) expected[k] = std::max(expected[k], m[k]);
    }
    ASSERT_EQ((*c)[col], expected) << col;
  }
}

TEST(SpectrogramTest, ThreadCountDoesNotChangeTheResult) {
  const WaveData many = Data(NoiseBytes(256 * 5000 + 3, 9), 44100);
  // 300 frames are fewer than the 399 columns and 5000 are more, so both ways of filling the
  // columns are compared.
  const WaveData few = Data(NoiseBytes(256 * 300, 10), 22050);
  for (const WaveData* d : {&many, &few}) {
    const auto one = Columns(*d, 399, 1);
    for (unsigned threads : {2u, 7u, 0u}) EXPECT_EQ(*Columns(*d, 399, threads), *one) << threads;
  }
}

TEST(SpectrogramTest, SpreadOverThreadsEqualsThePlainTransformFrameByFrame) {
  const int width = 399;
  const WaveData d = Data(NoiseBytes(256 * 4000 + 99, 13), 44100);
  const auto c = Columns(d, width, 0);
  auto plain = std::make_unique<SpectrumColumns>();
  for (auto& column : *plain) column.fill(0);
  const size_t frames = d.bytes.size() / 256;
  for (size_t j = 0; j < frames; ++j) {
    // The frames do not divide evenly here: at 399 / 4000 columns per frame, frame 10 gives 0.9975
    // and stays in column 0, frame 11 gives 1.097 and opens column 1. Column 0 thus folds eleven
    // frames and column 1 ten.
    const auto col = static_cast<size_t>(j * (static_cast<long double>(width) / frames));
    const FrameMagnitudes m = test::PlainSpectrum(d.bytes.data() + 256 * j, 44100);
    for (int k = 0; k < kSpectrumBins; ++k) (*plain)[col][k] = std::max((*plain)[col][k], m[k]);
  }
  for (int col = 0; col < width; ++col) {
    for (int k = 0; k < kSpectrumBins; ++k) {
      ASSERT_NEAR((*c)[col][k], (*plain)[col][k], 1e-14L * (1 + (*plain)[col][k]))
          << col << " " << k;
    }
  }
}

TEST(SpectrogramTest, ToneLandsInItsBinAtEachRate) {
  for (uint32_t rate : {11025u, 22050u, 44100u}) {
    for (size_t seconds : {1, 20}) {  // both branches: fewer and more frames than columns
      SCOPED_TRACE(::testing::Message() << rate << " Hz, " << seconds << " s");
      // One second holds 43 to 172 whole frames depending on the rate, 20 seconds 861 to 3445,
      // against 399 columns.
      const auto c = Columns(Data(test::Tone(rate * seconds, 2000, rate, 100), rate), 399);
      for (int col : {0, 200, 398}) {
        const auto& m = (*c)[col];
        EXPECT_EQ(std::max_element(m.begin(), m.end()) - m.begin(), 46) << col;
      }
    }
  }
}

TEST(SpectrogramTest, LessThanOneFrameGivesBlack) {
  for (size_t size : {0, 1, 255}) {
    const auto c = Columns(Data(NoiseBytes(size, 11)), 399);
    for (const auto& column : *c) ASSERT_TRUE(AllZero(column)) << size;
  }
}

TEST(SpectrogramTest, BytesMissingFromTheFileCountAsZero) {
  // The header claims more than the file holds: the same picture as with the zeros present.
  for (size_t claimed : {size_t{256 * 20}, size_t{256 * 9000 + 17}}) {
    // The 1054 bytes present end 30 bytes into the fifth frame, so real and missing bytes also
    // meet inside a frame. A zero byte is the lowest sample value, not silence, which is 128.
    std::vector<uint8_t> present = NoiseBytes(256 * 4 + 30, 12);
    std::vector<uint8_t> padded = present;
    padded.resize(claimed, 0);
    const WaveData short_file = Data(present, 11025, static_cast<int64_t>(claimed));
    EXPECT_EQ(*Columns(short_file, 399), *Columns(Data(padded), 399)) << claimed;
  }
}

TEST(SpectrogramTest, ColorsAreTheTruncatedMagnitudeTimesContrast) {
  auto columns = std::make_unique<SpectrumColumns>();
  for (auto& col : *columns) col.fill(0);
  (*columns)[0][5] = 50.9L;
  (*columns)[2][127] = 200;
  auto image = std::make_unique<SpectrumImage>();
  ColorSpectrum(*columns, 3, 10, *image);
  EXPECT_EQ((*image)[0][5], Rgb(255, 244, 0));  // trunc(50.9) * 10 = 500
  // 200 * 10 = 2000 lies beyond the last ramp, where the colour is constant.
  EXPECT_EQ((*image)[2][127], Rgb(100, 0, 100));
  EXPECT_EQ((*image)[1][5], Rgb(0, 0, 0));
  ColorSpectrum(*columns, 3, 3, *image);
  // 50.9 is cut to 50 before multiplying, giving 150; multiplying first would give 152.
  EXPECT_EQ((*image)[0][5], Rgb(150, 0, 0));
}

}  // namespace
}  // namespace sky
