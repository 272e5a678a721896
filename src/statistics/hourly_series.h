// The bar series of the hourly chart: points (X, Y) kept in ascending X, a point with an X that is
// already there going after the points of that X. What the chart widget draws, nothing more.
#pragma once

#include <cstddef>
#include <vector>

namespace sky {

struct ChartPoint {
  double x = 0;  // date-time value of the hour's middle
  double y = 0;  // events counted for the point
  bool operator==(const ChartPoint&) const = default;
};

class HourlySeries {
 public:
  void Clear() { points_.clear(); }
  // Places the point in X order, after any points with an equal X.
  void AddPoint(double x, double y);
  // Replaces all points by the given ones as if each had been added with AddPoint in turn.
  void AssignPoints(std::vector<ChartPoint> inAddOrder);

  size_t Count() const { return points_.size(); }
  double X(size_t index) const { return points_[index].x; }
  double Y(size_t index) const { return points_[index].y; }
  void SetY(size_t index, double y) { points_[index].y = y; }
  const std::vector<ChartPoint>& Points() const { return points_; }

 private:
  std::vector<ChartPoint> points_;
};

}  // namespace sky
