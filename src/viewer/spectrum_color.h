// The spectrogram's palette: black, red, yellow, green, cyan, blue, magenta, then dull purple.
#pragma once

#include <cstdint>

#include "common/pixel_surface.h"

namespace sky {

// v >= 0 (a magnitude times the contrast); negative values are treated as 0.
Color SpectrumColor(int32_t v);

}  // namespace sky
