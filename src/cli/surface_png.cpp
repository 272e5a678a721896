/*
 * Encodes a surface as PNG in memory, through a Qt image and buffer.
 */
#include "cli/surface_png.h"

#include <QBuffer>
#include <QByteArray>

#include "platform/surface_image.h"

namespace sky {

bool EncodePng(const PixelSurface& surface, std::string& bytes) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  if (!ImageOfSurface(surface).save(&buffer, "PNG")) return false;
  // Reached only on success, so a failure leaves the caller's bytes untouched.
  bytes.assign(encoded.constData(), static_cast<size_t>(encoded.size()));
  return true;
}

}  // namespace sky
