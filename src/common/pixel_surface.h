// A plain pixel picture that the core draws into (the signal view, the dial); the front ends
// only show it. Colors are 0x00BBGGRR (red in the low byte), as every drawing call of the
// system takes them.
#pragma once

#include <cstdint>
#include <vector>

namespace sky {

using Color = uint32_t;

constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}
constexpr uint8_t RedOf(Color c) { return c & 0xFF; }
constexpr uint8_t GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(Color c) { return (c >> 16) & 0xFF; }

class PixelSurface {
 public:
  PixelSurface() = default;
  PixelSurface(int width, int height, Color fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Points outside the picture are ignored on writes and read as 0.
  void SetPixel(int x, int y, Color c);
  Color Pixel(int x, int y) const;
  void Fill(Color c);

  // Pen drawing: LineTo draws from the pen position to (x, y), leaves out the end pixel and
  // moves the pen there, so consecutive segments of a polyline never paint a pixel twice.
  void SetPen(Color c) { pen_ = c; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);

  const std::vector<Color>& Pixels() const { return pixels_; }  // row by row from the top

  // Two pictures are equal when they show the same pixels; the pen is not part of the picture.
  friend bool operator==(const PixelSurface& a, const PixelSurface& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
  Color pen_ = 0;
  int penX_ = 0;
  int penY_ = 0;
};

}  // namespace sky
