#include "cli/surface_png.h"

#include <QBuffer>
#include <QByteArray>

namespace sky {

QImage ImageOfSurface(const PixelSurface& surface) {
  QImage image(surface.Width(), surface.Height(), QImage::Format_RGB32);
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      const auto c = surface.Pixel(x, y);
      image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  }
  return image;
}

bool EncodePng(const PixelSurface& surface, std::string& bytes) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  if (!ImageOfSurface(surface).save(&buffer, "PNG")) return false;
  bytes.assign(encoded.constData(), static_cast<size_t>(encoded.size()));
  return true;
}

}  // namespace sky
