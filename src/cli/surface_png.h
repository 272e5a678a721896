// The core's pixel pictures as PNG file bytes, for the export command's pictures.
#pragma once

#include <string>

#include "common/pixel_surface.h"

namespace sky {

// False when Qt could not encode the picture.
bool EncodePng(const PixelSurface& surface, std::string& bytes);

}  // namespace sky
