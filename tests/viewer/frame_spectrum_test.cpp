/*
 * Checks the window, then FrameSpectrum against PlainSpectrum, which does the same work with a
 * full ComplexFFT, and last against tones and silence whose result is known beforehand. A frame is
 * 256 unsigned 8-bit samples with 128 as the zero level. The tone tests expect the same bin at
 * each rate, so a bin is the same width in Hz whatever the rate.
 */
#include "viewer/frame_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/plain_spectrum.h"
#include "viewer/wav_fixture.h"

namespace sky {
namespace {

using test::NoiseBytes;
using test::PlainSpectrum;
using test::Tone;

// Bin 0 is left out of the search so that a constant offset cannot win; the result still counts
// from bin 0.
int PeakBin(const FrameMagnitudes& m) {
  return static_cast<int>(std::max_element(m.begin() + 1, m.end()) - m.begin());
}

TEST(SpectrumWindowTest, RaisedCosineWithIndex252Repeated) {
  const auto& w = SpectrumWindow();
  EXPECT_EQ(w[0], 0.0L);
  EXPECT_NEAR(w[127], 1.99992L, 2e-5L);
  EXPECT_EQ(w[127], w[128]);
  // From 253 on the values lag one index behind the formula: w[255] holds 1 - cos(2 pi 254 / 255)
  // = 0.000304, where the formula for 255 itself gives 0.
  EXPECT_EQ(w[252], w[253]);
  EXPECT_NEAR(w[255], 0.000304L, 2e-6L);
  EXPECT_NEAR(w[64], 1 - std::cos(2 * 3.14159265358979323846L * 64 / 255), 1e-18L);
}

TEST(FrameSpectrumTest, EqualsThePlainTransformAtEachRate) {
  std::vector<std::vector<uint8_t>> frames = {NoiseBytes(256, 1),
                                              NoiseBytes(256, 2),
                                              std::vector<uint8_t>(256, 0),
                                              std::vector<uint8_t>(256, 255),
                                              std::vector<uint8_t>(256, 128),
                                              Tone(256, 3000, 11025, 127)};
  for (uint32_t rate : {11025u, 22050u, 44100u, 8000u}) {
    for (size_t f = 0; f < frames.size(); ++f) {
      const FrameMagnitudes fast = FrameSpectrum(frames[f].data(), rate);
      const FrameMagnitudes plain = PlainSpectrum(frames[f].data(), rate);
      for (int k = 0; k < kSpectrumBins; ++k) {
        ASSERT_NEAR(fast[k], plain[k], 1e-14L * (1 + plain[k]))
            << "rate " << rate << " frame " << f << " bin " << k;
      }
    }
  }
}

TEST(FrameSpectrumTest, ToneLandsInItsBinAtEachRate) {
  struct Case {
    uint32_t rate;
    double full_scale_peak;  // full-scale sine at bin 20's frequency
  };
  for (const Case c : {Case{11025, 338}, Case{22050, 239}, Case{44100, 169}}) {
    SCOPED_TRACE(c.rate);
    const auto tone2000 = Tone(256, 2000, c.rate, 100);
    // A bin is 11025 / 256 = 43.07 Hz wide, and 2000 / 43.07 = 46.4.
    EXPECT_EQ(PeakBin(FrameSpectrum(tone2000.data(), c.rate)), 46);
    const auto tone_bin20 = Tone(256, 20 * 11025.0 / 256, c.rate, 127);
    const FrameMagnitudes m = FrameSpectrum(tone_bin20.data(), c.rate);
    EXPECT_EQ(PeakBin(m), 20);
    // The expected peak is 127 / 3 * 128 / sqrt(n): 338 for a transform length of 256, 239 for 512
    // and 169 for 1024.
    EXPECT_NEAR(static_cast<double>(m[20]), c.full_scale_peak, 0.01 * c.full_scale_peak);
  }
}

TEST(FrameSpectrumTest, SilenceHasNoEnergy) {
  const std::vector<uint8_t> silence(256, 128);
  for (uint32_t rate : {11025u, 22050u, 44100u}) {
    const FrameMagnitudes m = FrameSpectrum(silence.data(), rate);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](long double v) { return v == 0; })) << rate;
  }
}

}  // namespace
}  // namespace sky
