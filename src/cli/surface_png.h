// The core's pixel pictures as PNG, for the commands that write pictures (view, export).
#pragma once

#include <QImage>
#include <string>

#include "common/pixel_surface.h"

namespace sky {

QImage ImageOfSurface(const PixelSurface& surface);
// The PNG file's bytes; false when Qt could not encode it.
bool EncodePng(const PixelSurface& surface, std::string& bytes);

}  // namespace sky
