/*
 * Maps a magnitude to a palette color by ramping one channel at a time while the others hold
 * still.
 */
#include "viewer/spectrum_color.h"

namespace sky {

Color SpectrumColor(int32_t v) {
  if (v < 0) v = 0;
  auto c = [](int32_t x) { return static_cast<uint8_t>(x); };
  if (v <= 255) return Rgb(c(v), 0, 0);
  if (v <= 511) return Rgb(255, c(v - 256), 0);
  // Red falls as v rises: 600 gives red 167 with full green.
  if (v <= 767) return Rgb(c(767 - v), 255, 0);
  if (v <= 1023) return Rgb(0, 255, c(v - 768));
  if (v <= 1279) return Rgb(0, c(1279 - v), 255);
  if (v <= 1535) return Rgb(c(v - 1280), 0, 255);
  if (v <= 1700) return Rgb(c(1790 - v), 0, c(1790 - v));
  if (v <= 1791) return Rgb(92, 0, 92);
  return Rgb(100, 0, 100);
}

}  // namespace sky
