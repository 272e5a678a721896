// The spectrogram's palette: black, red, yellow, green, cyan, blue, magenta, then dull purple.
#pragma once

#include <cstdint>

#include "viewer/pixel_surface.h"

namespace sky::viewer {

// v >= 0 (a magnitude times the contrast); negative values are treated as 0.
Colour SpectrumColor(int32_t v);

}  // namespace sky::viewer
