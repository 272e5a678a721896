// The core's pixel pictures (0x00BBGGRR colours) as QImages, pixel for pixel.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace sky {

QImage ImageOfPixels(const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace sky
