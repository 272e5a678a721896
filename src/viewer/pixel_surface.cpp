/*
 * Keeps a picture as one row-by-row array of colours and draws lines on it with a movable pen.
 * LineTo starts where the pen stands and leaves it at the end point, so successive calls form a
 * connected line.
 */
#include "viewer/pixel_surface.h"

#include <algorithm>
#include <cstdlib>

namespace sky::viewer {

PixelSurface::PixelSurface(int width, int height, Colour fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void PixelSurface::SetPixel(int x, int y, Colour c) {
  // Points outside are dropped, so lines may run past the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

Colour PixelSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void PixelSurface::Fill(Colour c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void PixelSurface::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void PixelSurface::LineTo(int x, int y) {
  // Bresenham along the longer axis; the loop stops before the end point.
  const int dx = std::abs(x - pen_x_);
  const int dy = std::abs(y - pen_y_);
  const int sx = x > pen_x_ ? 1 : -1;
  const int sy = y > pen_y_ ? 1 : -1;
  int px = pen_x_;
  int py = pen_y_;
  int err = dx - dy;
  while (px != x || py != y) {
    SetPixel(px, py, pen_);
    // Both tests use the same e2, so one pass can step diagonally. From (0,0) to (3,1) this sets
    // (0,0), (1,0) and (2,1).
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
  pen_x_ = x;
  pen_y_ = y;
}

}  // namespace sky::viewer
