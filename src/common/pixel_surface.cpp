/*
 * Keeps the picture as one vector, row after row, and draws lines through the bounds check of
 * SetPixel, so a segment may run off the picture and only its inside part shows.
 */
#include "common/pixel_surface.h"

#include <algorithm>
#include <cstdlib>

namespace sky {

// The product uses the clamped members, which works because they are declared before pixels_.
PixelSurface::PixelSurface(int width, int height, Color fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void PixelSurface::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

Color PixelSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void PixelSurface::Fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void PixelSurface::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void PixelSurface::LineTo(int x, int y) {
  // Bresenham along the longer axis; the loop stops before the end point.
  const int dx = std::abs(x - penX_);
  const int dy = std::abs(y - penY_);
  const int sx = x > penX_ ? 1 : -1;
  const int sy = y > penY_ ? 1 : -1;
  int px = penX_;
  int py = penY_;
  int err = dx - dy;
  // From (0,0) to (3,1), err starts at 2 and the loop paints (0,0), (1,0) and (2,1); equal points
  // paint nothing.
  while (px != x || py != y) {
    SetPixel(px, py, pen_);
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      px += sx;
    }
    if (e2 < dx) {
      err += dx;
      py += sy;
    }
  }
  penX_ = x;
  penY_ = y;
}

}  // namespace sky
