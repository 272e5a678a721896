#include "shell/indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sky::shell {

namespace {

constexpr int kMaxCoordinate = 65535;

bool InRange(long long x, long long y) {
  return x >= 0 && y >= 0 && x <= kMaxCoordinate && y <= kMaxCoordinate;
}

// Nearest integer, ties to even. Values far outside the coordinate range (or not numbers)
// become -1, which no hand point may take, so such a hand is cut off at its start.
long long RoundCoordinate(long double v) {
  if (!(v > -1e9L && v < 1e9L)) return -1;
  return std::llrint(v);
}

void Add(HandPoints& points, long long x, long long y, DialColour saved = 0) {
  points.entries[points.count] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), saved};
  ++points.count;
}

void Seed(HandPoints& points, const DialPicture& picture, int x, int y) {
  points.count = 0;
  Add(points, x, y, picture.Pixel(x, y));
}

}  // namespace

void TraceLine(int x0, int y0, int x1, int y1, HandPoints& points) {
  points.count = 0;
  if (!InRange(x0, y0)) return;
  Add(points, x0, y0);
  const long long dx = static_cast<long long>(x1) - x0;
  const long long dy = static_cast<long long>(y1) - y0;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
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
                                               std::string& error) {
  DialPicture picture;
  if (!LoadDialBitmap(file, picture, error)) return nullptr;
  return std::make_unique<TIndicator>(std::move(picture));
}

TIndicator::TIndicator(DialPicture picture, std::function<void()> repaint)
    : picture_(std::move(picture)),
      repaint_(std::move(repaint)),
      x_center_(static_cast<uint16_t>(picture_.Width() / 2)),
      y_center_(static_cast<uint16_t>(picture_.Height() + 20)) {
  Seed(level_points_, picture_, 1, 1);
  Seed(compare_points_, picture_, 1, 2);
  Seed(shadow_points_, picture_, 2, 2);
}

void TIndicator::SetLevel(uint16_t v) {
  level_ = v;
  if (v == drawn_level_) return;
  drawn_level_ = v;
  DrawHands();
  if (repaint_) repaint_();
}

void TIndicator::SetCompareLevel(uint16_t v) {
  compare_level_ = v;
  if (v == drawn_compare_level_) return;
  drawn_compare_level_ = v;
  DrawHands();
  if (repaint_) repaint_();
}

void TIndicator::EraseHands() {
  for (const HandPoints* list : {&shadow_points_, &level_points_, &compare_points_}) {
    for (int i = 0; i < list->count; ++i) {
      const HandPoint& p = list->entries[i];
      picture_.SetPixel(p.X, p.Y, p.SavedColor);
    }
  }
}

void TIndicator::DrawHands() {
  const double step = (angle_max_ - angle_min_) / (static_cast<int>(max_) - static_cast<int>(min_));
  level_angle_ = angle_min_ + (static_cast<int>(level_) - static_cast<int>(min_)) * step;
  compare_angle_ = angle_min_ + (static_cast<int>(compare_level_) - static_cast<int>(min_)) * step;
  EraseHands();

  const long double xc = x_center_;
  const long double yc = y_center_;
  const long double length = length_hands_;
  const long long x1 =
      RoundCoordinate(xc - std::cos(static_cast<long double>(level_angle_)) * length);
  const long long y1 =
      RoundCoordinate(yc - std::sin(static_cast<long double>(level_angle_)) * length);
  const auto clip = [](long long v) { return static_cast<int>(std::clamp(v, -1LL, 1LL << 20)); };
  TraceLine(x_center_, y_center_, clip(x1), clip(y1), level_points_);
  TraceLine(x_center_ + 3, y_center_, clip(x1 + 3), clip(y1), shadow_points_);

  const long double compare_length = static_cast<long double>(length_hands_) - 10;
  const long long cx1 =
      RoundCoordinate(xc - std::cos(static_cast<long double>(compare_angle_)) * compare_length);
  const long long cy1 =
      RoundCoordinate(yc - std::sin(static_cast<long double>(compare_angle_)) * compare_length);
  TraceLine(x_center_, y_center_, clip(cx1), clip(cy1), compare_points_);

  PaintHand(compare_points_, compare_colors_);
  PaintHand(level_points_, level_colors_);
  PaintShadow();
}

void TIndicator::PaintHand(HandPoints& points, const std::array<DialColour, 3>& colours) {
  const int count = points.count;
  for (int i = 1; i <= count; ++i) {
    HandPoint& p = points.entries[i - 1];
    p.SavedColor = picture_.Pixel(p.X, p.Y);
    const DialColour c = i <= 30 ? colours[0] : (i > count - 7 ? colours[2] : colours[1]);
    picture_.SetPixel(p.X, p.Y, c);
  }
}

void TIndicator::PaintShadow() {
  for (int i = 0; i < shadow_points_.count; ++i) {
    HandPoint& p = shadow_points_.entries[i];
    const DialColour c = picture_.Pixel(p.X, p.Y);
    p.SavedColor = c;
    DialColour dark = 0;
    for (int shift : {0, 8, 16}) {
      // In extended precision, where the double 0.7 times 10 stays just below 7.
      const auto channel =
          static_cast<uint8_t>(static_cast<long double>((c >> shift) & 0xFF) * kShadowFactor);
      dark |= static_cast<DialColour>(channel) << shift;
    }
    picture_.SetPixel(p.X, p.Y, dark);
  }
}

}  // namespace sky::shell
