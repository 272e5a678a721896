// The core's pixel pictures (0x00BBGGRR colors) as QImages, pixel for pixel: what the window
// paints and what the headless view command saves.
#pragma once

#include <QImage>

#include "common/pixel_surface.h"

namespace sky {

QImage ImageOfSurface(const PixelSurface& surface);

}  // namespace sky
