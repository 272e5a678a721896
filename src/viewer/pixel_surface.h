// A plain pixel picture that the viewer draws into; the window only shows it.
// Colours are 0x00BBGGRR (red in the low byte), as every drawing call of the system takes them.
#pragma once

#include <cstdint>
#include <vector>

namespace sky::viewer {

using Colour = uint32_t;

constexpr Colour Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}
constexpr uint8_t RedOf(Colour c) { return c & 0xFF; }
constexpr uint8_t GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(Colour c) { return (c >> 16) & 0xFF; }

class PixelSurface {
 public:
  PixelSurface(int width, int height, Colour fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Points outside the picture are ignored on writes and read as 0.
  void SetPixel(int x, int y, Colour c);
  Colour Pixel(int x, int y) const;
  void Fill(Colour c);

  // Pen drawing: LineTo draws from the pen position to (x, y), leaves out the end pixel and
  // moves the pen there, so consecutive segments of a polyline never paint a pixel twice.
  void SetPen(Colour c) { pen_ = c; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);

  const std::vector<Colour>& Pixels() const { return pixels_; }  // row by row from the top

 private:
  int width_;
  int height_;
  std::vector<Colour> pixels_;
  Colour pen_ = 0;
  int pen_x_ = 0;
  int pen_y_ = 0;
};

}  // namespace sky::viewer
