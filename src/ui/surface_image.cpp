/*
 * Converts a row-by-row pixel buffer into a QImage of the same size, swapping the colour order on
 * the way.
 */
#include "ui/surface_image.h"

namespace sky {

QImage ImageOfPixels(const std::vector<uint32_t>& pixels, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  if (static_cast<size_t>(width) * static_cast<size_t>(height) > pixels.size()) return image;
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint32_t* from = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = from[x];
      // Red sits in the low byte: 0x00FF8010 becomes red 0x10, green 0x80, blue 0xFF.
      line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  return image;
}

}  // namespace sky
