/*
 * Checks SpectrumColor's ramps at both sides of their edges, and the byte order of the packed
 * colour.
 */
#include "viewer/spectrum_color.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(SpectrumColorTest, RampsAtTheirEdges) {
  struct Case {
    int32_t v;
    uint8_t r, g, b;
  };
  // Within a ramp one channel moves by one per step: 500 gives green 500 - 256 = 244. The flat
  // stretches are 1701 to 1791 and everything from 1792 up.
  const Case cases[] = {
      {0, 0, 0, 0},       {1, 1, 0, 0},        {255, 255, 0, 0},    {256, 255, 0, 0},
      {500, 255, 244, 0}, {511, 255, 255, 0},  {512, 255, 255, 0},  {767, 0, 255, 0},
      {768, 0, 255, 0},   {1023, 0, 255, 255}, {1024, 0, 255, 255}, {1279, 0, 0, 255},
      {1280, 0, 0, 255},  {1535, 255, 0, 255}, {1536, 254, 0, 254}, {1700, 90, 0, 90},
      {1701, 92, 0, 92},  {1791, 92, 0, 92},   {1792, 100, 0, 100}, {99999, 100, 0, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpectrumColor(c.v), Rgb(c.r, c.g, c.b)) << "v = " << c.v;
  }
}

TEST(SpectrumColorTest, ColorValueHasRedInTheLowByte) {
  EXPECT_EQ(SpectrumColor(300), 0x00002CFFu);   // R 255, G 44
  EXPECT_EQ(SpectrumColor(1000), 0x00E8FF00u);  // G 255, B 232
}

}  // namespace
}  // namespace sky
