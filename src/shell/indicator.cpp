/*
 * Draws a dial's two hands and a shadow straight into the dial picture. A new level leads to
 * DrawHands, which puts back the pixels under the old hands, turns both levels into angles, traces
 * each line into a list of points and paints those points, saving the colour under each. The
 * picture beneath the hands lives on in these saved colours, so the lists and the picture must
 * change together.
 */
#include "shell/indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/dial_bitmap.h"

namespace sky {

namespace {

constexpr int kMaxCoordinate = 65535;

bool InRange(long long x, long long y) {
  return x >= 0 && y >= 0 && x <= kMaxCoordinate && y <= kMaxCoordinate;
}

// Nearest integer, ties to even. Values far outside the coordinate range (or not numbers)
// become -1, which no hand point may take, so such a hand is cut off at its start.
long long RoundCoordinate(long double v) {
  // Negated so that NaN, which fails both comparisons, also gives -1.
  if (!(v > -1e9L && v < 1e9L)) return -1;
  return std::llrint(v);
}

// The caller sees to range and room: coordinates are cut to 16 bits and count is not checked.
void Add(HandPoints& points, long long x, long long y, Color saved = 0) {
  points.entries[points.count] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), saved};
  ++points.count;
}

// Saving the point's present colour makes the first EraseHands write back what is already there.
void Seed(HandPoints& points, const PixelSurface& picture, int x, int y) {
  points.count = 0;
  Add(points, x, y, picture.Pixel(x, y));
}

}  // namespace

// Steps one pixel at a time along the longer axis and rounds the other coordinate. From (0,0) to
// (4,2) the points are (0,0), (1,0), (2,1), (3,2) and (4,2), as 0.5 rounds to 0 and 1.5 to 2.
void TraceLine(int x0, int y0, int x1, int y1, HandPoints& points) {
  points.count = 0;
  if (!InRange(x0, y0)) return;
  Add(points, x0, y0);
  const long long dx = static_cast<long long>(x1) - x0;
  const long long dy = static_cast<long long>(y1) - y0;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  // An upright line has no finite slope; 1e8 is steep enough that (y - y0) / k rounds to 0 and x
  // stays at x0.
  const double k = dx == 0 ? 1e8 : static_cast<double>(dy) / static_cast<double>(dx);
  // Along either axis the coordinates only move away from the start, so once a point leaves
  // the range (or the list is full) the rest of the line stays out.
  if (std::llabs(dx) >= std::llabs(dy)) {
    for (long long x = x0; x != x1 && points.count < HandPoints::kCapacity;) {
      x += sx;
      const long long y = y0 + RoundCoordinate(static_cast<long double>(x - x0) * k);
      if (!InRange(x, y)) return;
      Add(points, x, y);
    }
  } else {
    for (long long y = y0; y != y1 && points.count < HandPoints::kCapacity;) {
      y += sy;
      const long long x = x0 + RoundCoordinate(static_cast<long double>(y - y0) / k);
      if (!InRange(x, y)) return;
      Add(points, x, y);
    }
  }
}

std::unique_ptr<TIndicator> TIndicator::Create(const std::filesystem::path& file,
                                               std::string* error) {
  PixelSurface picture;
  if (!LoadDialBitmap(file, picture, error)) return nullptr;
  return std::make_unique<TIndicator>(std::move(picture));
}

// The hands turn about a point midway across and 20 pixels below the picture. picture_ must be
// declared before the centre fields, which read its size.
TIndicator::TIndicator(PixelSurface picture, std::function<void()> repaint)
    : picture_(std::move(picture)),
      repaint_(std::move(repaint)),
      xCenter_(static_cast<uint16_t>(picture_.Width() / 2)),
      yCenter_(static_cast<uint16_t>(picture_.Height() + 20)) {
  Seed(levelPoints_, picture_, 1, 1);
  Seed(comparePoints_, picture_, 1, 2);
  Seed(shadowPoints_, picture_, 2, 2);
}

void TIndicator::SetLevel(uint16_t v) {
  level_ = v;
  if (v == drawnLevel_) return;
  drawnLevel_ = v;
  DrawHands();
  if (repaint_) repaint_();
}

void TIndicator::SetCompareLevel(uint16_t v) {
  compareLevel_ = v;
  if (v == drawnCompareLevel_) return;
  drawnCompareLevel_ = v;
  DrawHands();
  if (repaint_) repaint_();
}

// Puts the colours back in the reverse order of painting. Where hands cross, the later one saved
// the earlier one's colour, so another order would leave traces.
void TIndicator::EraseHands() {
  for (const HandPoints* list : {&shadowPoints_, &levelPoints_, &comparePoints_}) {
    for (int i = 0; i < list->count; ++i) {
      const HandPoint& p = list->entries[i];
      picture_.SetPixel(p.X, p.Y, p.SavedColor);
    }
  }
}

void TIndicator::DrawHands() {
  const double step = (angleMax_ - angleMin_) / (static_cast<int>(max_) - static_cast<int>(min_));
  levelAngle_ = angleMin_ + (static_cast<int>(level_) - static_cast<int>(min_)) * step;
  compareAngle_ = angleMin_ + (static_cast<int>(compareLevel_) - static_cast<int>(min_)) * step;
  // Must come before TraceLine, which overwrites the point lists and the colours saved in them.
  EraseHands();

  const long double xc = xCenter_;
  const long double yc = yCenter_;
  const long double length = lengthHands_;
  // Angle 0 points left and a quarter turn points straight up, since y grows downwards.
  const long long x1 =
      RoundCoordinate(xc - std::cos(static_cast<long double>(levelAngle_)) * length);
  const long long y1 =
      RoundCoordinate(yc - std::sin(static_cast<long double>(levelAngle_)) * length);
  const auto clip = [](long long v) { return static_cast<int>(std::clamp(v, -1LL, 1LL << 20)); };
  TraceLine(xCenter_, yCenter_, clip(x1), clip(y1), levelPoints_);
  TraceLine(xCenter_ + 3, yCenter_, clip(x1 + 3), clip(y1), shadowPoints_);

  const long double compareLength = static_cast<long double>(lengthHands_) - 10;
  const long long cx1 =
      RoundCoordinate(xc - std::cos(static_cast<long double>(compareAngle_)) * compareLength);
  const long long cy1 =
      RoundCoordinate(yc - std::sin(static_cast<long double>(compareAngle_)) * compareLength);
  TraceLine(xCenter_, yCenter_, clip(cx1), clip(cy1), comparePoints_);

  // The shadow comes last and darkens whatever is there, hands included.
  PaintHand(comparePoints_, compareColors_);
  PaintHand(levelPoints_, levelColors_);
  PaintShadow();
}

void TIndicator::PaintHand(HandPoints& points, const std::array<Color, 3>& colors) {
  const int count = points.count;
  for (int i = 1; i <= count; ++i) {
    HandPoint& p = points.entries[i - 1];
    p.SavedColor = picture_.Pixel(p.X, p.Y);
    // Of 100 points, 1 to 30 take the first colour, 31 to 93 the second and 94 to 100 the third; a
    // hand of 30 or fewer has only the first.
    const Color c = i <= 30 ? colors[0] : (i > count - 7 ? colors[2] : colors[1]);
    picture_.SetPixel(p.X, p.Y, c);
  }
}

void TIndicator::PaintShadow() {
  for (int i = 0; i < shadowPoints_.count; ++i) {
    HandPoint& p = shadowPoints_.entries[i];
    const Color c = picture_.Pixel(p.X, p.Y);
    p.SavedColor = c;
    Color dark = 0;
    for (int shift : {0, 8, 16}) {
      // In extended precision, where the double 0.7 times 10 stays just below 7.
      const auto channel =
          static_cast<uint8_t>(static_cast<long double>((c >> shift) & 0xFF) * kShadowFactor);
      dark |= static_cast<Color>(channel) << shift;
    }
    picture_.SetPixel(p.X, p.Y, dark);
  }
}

}  // namespace sky
