/*
 * Copies a PixelSurface into a 32-bit QImage, taking each color apart and packing it again because
 * the two types order red and blue differently.
 */
#include "platform/surface_image.h"

namespace sky {

QImage ImageOfSurface(const PixelSurface& surface) {
  const int width = surface.Width();
  const int height = surface.Height();
  QImage image(width, height, QImage::Format_RGB32);
  const std::vector<Color>& pixels = surface.Pixels();
  for (int y = 0; y < height; ++y) {
    // QImage decides where its rows start, so each is looked up; the surface's rows lie width
    // pixels apart without gaps.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const Color* from = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x)
      line[x] = qRgb(RedOf(from[x]), GreenOf(from[x]), BlueOf(from[x]));
  }
  return image;
}

}  // namespace sky
