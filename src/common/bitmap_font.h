// A small fixed-width bitmap font (5 x 7 dots in a 6 x 8 cell) for the labels of pictures the
// core draws, so that the pictures come out the same on every machine, fonts installed or not.
// ASCII letters, digits, blank and _ - . : , ( ) / ?; any other character is drawn as '?'.
#pragma once

#include <string_view>

#include "common/pixel_surface.h"

namespace sky {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;  // a glyph and one column of space

// Width in pixels of text drawn at scale (each dot a scale x scale square).
int TextWidth(std::string_view text, int scale);
// Draws text with its top-left corner at (x, y).
void DrawText(PixelSurface& surface, int x, int y, std::string_view text, Color color, int scale);

}  // namespace sky
