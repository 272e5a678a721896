// TIndicator: the dial level indicator. Two hands, a level hand with a shadow and a compare
// hand, painted pixel by pixel into the dial picture and erased by restoring the pixels they
// covered. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/pixel_surface.h"

namespace sky {

struct HandPoint {
  uint16_t X = 0;
  uint16_t Y = 0;
  Color SavedColor = 0;
};

// Entries 1 .. count are entries[0 .. count - 1]. A hand that would need more points, or that
// leaves the coordinate range 0..65535, is cut off there.
struct HandPoints {
  static constexpr int kCapacity = 100;
  uint8_t count = 0;
  std::array<HandPoint, kCapacity> entries{};
};

// The line's points from (x0, y0) to (x1, y1), one per step along its longer axis.
void TraceLine(int x0, int y0, int x1, int y1, HandPoints& points);

class TIndicator {
 public:
  // Loads the dial from file (for the window, the "ind1.bmp" that FindDataFile finds). Null with
  // "Cannot open file <name>" or "Bitmap image is not valid" in error when it cannot.
  static std::unique_ptr<TIndicator> Create(const std::filesystem::path& file,
                                            std::string* error = nullptr);

  // repaint runs after a hand moved: the window shows the picture again before it returns.
  explicit TIndicator(PixelSurface picture, std::function<void()> repaint = {});

  uint16_t Min() const { return min_; }
  void SetMin(uint16_t v) { min_ = v; }
  uint16_t Max() const { return max_; }
  void SetMax(uint16_t v) { max_ = v; }
  double AngleMin() const { return angleMin_; }
  void SetAngleMin(double v) { angleMin_ = v; }
  double AngleMax() const { return angleMax_; }
  void SetAngleMax(double v) { angleMax_ = v; }
  uint16_t Level() const { return level_; }
  void SetLevel(uint16_t v);  // repaints when the value differs from the drawn one
  uint16_t CompareLevel() const { return compareLevel_; }
  void SetCompareLevel(uint16_t v);  // repaints when the value differs from the drawn one
  uint16_t Xcenter() const { return xCenter_; }
  void SetXcenter(uint16_t v) { xCenter_ = v; }
  uint16_t YCenter() const { return yCenter_; }
  void SetYCenter(uint16_t v) { yCenter_ = v; }
  Color LevelColor1() const { return levelColors_[0]; }
  void SetLevelColor1(Color c) { levelColors_[0] = c; }
  Color LevelColor2() const { return levelColors_[1]; }
  void SetLevelColor2(Color c) { levelColors_[1] = c; }
  Color LevelColor3() const { return levelColors_[2]; }
  void SetLevelColor3(Color c) { levelColors_[2] = c; }
  Color CompareLevelColor1() const { return compareColors_[0]; }
  void SetCompareLevelColor1(Color c) { compareColors_[0] = c; }
  Color CompareLevelColor2() const { return compareColors_[1]; }
  void SetCompareLevelColor2(Color c) { compareColors_[1] = c; }
  Color CompareLevelColor3() const { return compareColors_[2]; }
  void SetCompareLevelColor3(Color c) { compareColors_[2] = c; }
  uint8_t LengthHands() const { return lengthHands_; }
  void SetLengthHands(uint8_t v) { lengthHands_ = v; }

  const PixelSurface& Picture() const { return picture_; }
  const HandPoints& LevelPoints() const { return levelPoints_; }
  const HandPoints& ComparePoints() const { return comparePoints_; }
  const HandPoints& ShadowPoints() const { return shadowPoints_; }
  double LevelAngle() const { return levelAngle_; }
  double CompareAngle() const { return compareAngle_; }

  // Puts back the pixels under the hands: shadow, level hand, compare hand, the reverse of
  // the painting order, so that crossings get the picture's own colors back.
  void EraseHands();

 private:
  void DrawHands();
  void PaintHand(HandPoints& points, const std::array<Color, 3>& colors);
  void PaintShadow();

  PixelSurface picture_;
  std::function<void()> repaint_;
  uint16_t min_ = 0;
  uint16_t max_ = 127;
  double angleMin_ = 0.85;
  double angleMax_ = 2.25;
  uint16_t level_ = 0;
  uint16_t compareLevel_ = 62;
  uint16_t xCenter_;
  uint16_t yCenter_;
  std::array<Color, 3> levelColors_ = {0x00FFFF, 0x000000, 0x00FFFF};
  std::array<Color, 3> compareColors_ = {0x00FFFF, 0xFF00FF, 0x00FFFF};
  uint8_t lengthHands_ = 75;
  uint16_t drawnLevel_ = 0;
  uint16_t drawnCompareLevel_ = 62;
  double levelAngle_ = 0;
  double compareAngle_ = 0;
  static constexpr double kShadowFactor = 0.7;
  HandPoints levelPoints_;
  HandPoints comparePoints_;
  HandPoints shadowPoints_;
};

}  // namespace sky
