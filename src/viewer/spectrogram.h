// The spectrogram picture: per view column the magnitudes of bins 0..127, and their colors.
#pragma once

#include <array>
#include <cstdint>

#include "common/pixel_surface.h"
#include "viewer/frame_spectrum.h"
#include "viewer/wave_data.h"

namespace sky {

constexpr int kSpectrogramColumns = 613;  // the widest view

using SpectrumColumns = std::array<FrameMagnitudes, kSpectrogramColumns>;
using SpectrumImage = std::array<std::array<Color, kSpectrumBins>, kSpectrogramColumns>;

// Fills columns 0 .. width - 1 (width 1 .. 613); the others become 0. With at least as many
// columns as whole frames every column gets a frame of its own, spread from sample 0 to
// D - 256; otherwise the whole frames are folded into the columns bin by bin by their maximum.
// Data with no whole frame give all zeros. threads = 0 uses every core; the result does not
// depend on the thread count.
void ComputeSpectrumColumns(const WaveData& data, int width, SpectrumColumns& columns,
                            unsigned threads = 0);

// Color of every bin: SpectrumColor(trunc(magnitude) * contrast).
void ColorSpectrum(const SpectrumColumns& columns, int width, int contrast, SpectrumImage& image);

}  // namespace sky
