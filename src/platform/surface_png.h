// The core's pixel pictures as PNG file bytes: the exported pictures and the web page's.
#pragma once

#include <string>

#include "common/pixel_surface.h"

namespace sky {

// False when Qt could not encode the picture.
bool EncodePng(const PixelSurface& surface, std::string& bytes);

}  // namespace sky
