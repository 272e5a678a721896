#include "platform/surface_png.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/surface_image.h"

namespace sky {
namespace {

// 100 dots per inch, what Qt assumes without a screen: a picture is the same file whether the
// headless front end or the window (on whatever display) encodes it.
constexpr int kDotsPerMeter = 3937;

}  // namespace

bool EncodePng(const PixelSurface& surface, std::string& bytes) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  QImage image = ImageOfSurface(surface);
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  if (!image.save(&buffer, "PNG")) return false;
  bytes.assign(encoded.constData(), static_cast<size_t>(encoded.size()));
  return true;
}

}  // namespace sky
