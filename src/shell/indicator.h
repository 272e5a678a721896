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

#include "shell/dial_bitmap.h"

namespace sky::shell {

struct HandPoint {
  uint16_t X = 0;
  uint16_t Y = 0;
  DialColour SavedColor = 0;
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
  // Loads the dial from file ("ind1.bmp" in the working folder for the window). Null with
  // "Cannot open file <name>" or "Bitmap image is not valid" in error when it cannot.
  static std::unique_ptr<TIndicator> Create(const std::filesystem::path& file, std::string& error);

  // repaint runs after a hand moved: the window shows the picture again before it returns.
  explicit TIndicator(DialPicture picture, std::function<void()> repaint = {});

  uint16_t Min() const { return min_; }
  void SetMin(uint16_t v) { min_ = v; }
  uint16_t Max() const { return max_; }
  void SetMax(uint16_t v) { max_ = v; }
  double AngleMin() const { return angle_min_; }
  void SetAngleMin(double v) { angle_min_ = v; }
  double AngleMax() const { return angle_max_; }
  void SetAngleMax(double v) { angle_max_ = v; }
  uint16_t Level() const { return level_; }
  void SetLevel(uint16_t v);  // repaints when the value differs from the drawn one
  uint16_t CompareLevel() const { return compare_level_; }
  void SetCompareLevel(uint16_t v);  // repaints when the value differs from the drawn one
  uint16_t Xcenter() const { return x_center_; }
  void SetXcenter(uint16_t v) { x_center_ = v; }
  uint16_t YCenter() const { return y_center_; }
  void SetYCenter(uint16_t v) { y_center_ = v; }
  DialColour LevelColor1() const { return level_colors_[0]; }
  void SetLevelColor1(DialColour c) { level_colors_[0] = c; }
  DialColour LevelColor2() const { return level_colors_[1]; }
  void SetLevelColor2(DialColour c) { level_colors_[1] = c; }
  DialColour LevelColor3() const { return level_colors_[2]; }
  void SetLevelColor3(DialColour c) { level_colors_[2] = c; }
  DialColour CompareLevelColor1() const { return compare_colors_[0]; }
  void SetCompareLevelColor1(DialColour c) { compare_colors_[0] = c; }
  DialColour CompareLevelColor2() const { return compare_colors_[1]; }
  void SetCompareLevelColor2(DialColour c) { compare_colors_[1] = c; }
  DialColour CompareLevelColor3() const { return compare_colors_[2]; }
  void SetCompareLevelColor3(DialColour c) { compare_colors_[2] = c; }
  uint8_t LengthHands() const { return length_hands_; }
  void SetLengthHands(uint8_t v) { length_hands_ = v; }

  const DialPicture& Picture() const { return picture_; }
  const HandPoints& LevelPoints() const { return level_points_; }
  const HandPoints& ComparePoints() const { return compare_points_; }
  const HandPoints& ShadowPoints() const { return shadow_points_; }
  double LevelAngle() const { return level_angle_; }
  double CompareAngle() const { return compare_angle_; }

  // Puts back the pixels under the hands: shadow, level hand, compare hand, the reverse of
  // the painting order, so that crossings get the picture's own colours back.
  void EraseHands();

 private:
  void DrawHands();
  void PaintHand(HandPoints& points, const std::array<DialColour, 3>& colours);
  void PaintShadow();

  DialPicture picture_;
  std::function<void()> repaint_;
  uint16_t min_ = 0;
  uint16_t max_ = 127;
  double angle_min_ = 0.85;
  double angle_max_ = 2.25;
  uint16_t level_ = 0;
  uint16_t compare_level_ = 62;
  uint16_t x_center_;
  uint16_t y_center_;
  std::array<DialColour, 3> level_colors_ = {0x00FFFF, 0x000000, 0x00FFFF};
  std::array<DialColour, 3> compare_colors_ = {0x00FFFF, 0xFF00FF, 0x00FFFF};
  uint8_t length_hands_ = 75;
  uint16_t drawn_level_ = 0;
  uint16_t drawn_compare_level_ = 62;
  double level_angle_ = 0;
  double compare_angle_ = 0;
  static constexpr double kShadowFactor = 0.7;
  HandPoints level_points_;
  HandPoints compare_points_;
  HandPoints shadow_points_;
};

}  // namespace sky::shell
