// Writes the dial picture of the level indicator: a 120 x 70 scale from 0 to 127 laid out for
// the indicator's default geometry (pivot 20 pixels below the bottom edge, hand angles 0.85 to
// 2.25 radians, level hand 75 pixels long, numbers above the scale out of the hands' reach).
// Deterministic: the same file every run.
//   make-dial-picture OUT.bmp
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/safe_file.h"
#include "shell/dial_bitmap.h"

namespace {

using sky::Color;
using sky::PixelSurface;
using sky::Rgb;

constexpr int kWidth = 120;
constexpr int kHeight = 70;
constexpr double kPivotX = kWidth / 2;
constexpr double kPivotY = kHeight + 20;
constexpr double kAngleMin = 0.85;
constexpr double kAngleMax = 2.25;
constexpr int kMaxValue = 127;

constexpr Color kFace = Rgb(238, 234, 214);
constexpr Color kFrame = Rgb(70, 78, 74);
constexpr Color kScale = Rgb(30, 34, 32);
constexpr Color kHighZone = Rgb(210, 40, 30);

// 3 x 5 digits, one row per 3 bits, top row first.
constexpr int kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

double AngleOf(double value) { return kAngleMin + value * (kAngleMax - kAngleMin) / kMaxValue; }

// Polar position around the pivot, the hands' own convention: angle 0 points left.
void At(double angle, double radius, double& x, double& y) {
  x = kPivotX - std::cos(angle) * radius;
  y = kPivotY - std::sin(angle) * radius;
}

void DrawNumber(PixelSurface& p, int value, double cx, double cy) {
  const std::string text = std::to_string(value);
  const int width = static_cast<int>(text.size()) * 4 - 1;
  // Inside the frame, with a pixel of face beside it.
  const int left =
      std::clamp(static_cast<int>(std::lround(cx - width / 2.0)), 3, kWidth - 3 - width);
  const int top = static_cast<int>(std::lround(cy - 2.5));
  for (size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (glyph[row] & (4 >> col))
          p.SetPixel(left + 4 * static_cast<int>(i) + col, top + row, kScale);
      }
    }
  }
}

PixelSurface Dial() {
  PixelSurface p(kWidth, kHeight, kFace);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) p.SetPixel(x, y, kFrame);
      const double dx = kPivotX - x;
      const double dy = kPivotY - y;
      const double r = std::hypot(dx, dy);
      const double value = (std::atan2(dy, dx) - kAngleMin) * kMaxValue / (kAngleMax - kAngleMin);
      if (value < -0.5 || value > kMaxValue + 0.5) continue;
      if (r >= 76 && r < 78) p.SetPixel(x, y, kScale);                    // scale arc
      if (value >= 96 && r >= 78 && r < 81) p.SetPixel(x, y, kHighZone);  // loud zone
      const double nearest = value < 124 ? std::round(value / 8) * 8 : kMaxValue;
      const double off = std::abs(value - nearest) * r * (kAngleMax - kAngleMin) / kMaxValue;
      const bool major = static_cast<int>(nearest) % 32 == 0 || nearest == kMaxValue;
      if (off < 0.6 && r >= (major ? 69 : 72) && r < 76) p.SetPixel(x, y, kScale);  // ticks
    }
  }
  // The numbers stand above the scale, beyond the reach of both hands (75 and 65 pixels long):
  // no hand, and no white tip of the trigger hand, is ever drawn over them.
  // The last stands a little before its end, over the loud zone rather than on the scale's end.
  for (int value : {0, 32, 64, 96, 127}) {
    double x, y;
    At(AngleOf(std::min(value, 118)), 85, x, y);
    DrawNumber(p, value, x, y);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-dial-picture OUT.bmp\n");
    return 2;
  }
  std::string error;
  if (!sky::WriteFileReplacing(argv[1], sky::EncodeDialBitmap(Dial()), &error)) {
    std::fprintf(stderr, "make-dial-picture: cannot write %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
