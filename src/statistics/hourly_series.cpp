#include "statistics/hourly_series.h"

#include <algorithm>

namespace sky {
namespace {
bool LessX(const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; }
}  // namespace

void HourlySeries::AddPoint(double x, double y) {
  const ChartPoint point{x, y};
  points_.insert(std::upper_bound(points_.begin(), points_.end(), point, LessX), point);
}

void HourlySeries::AssignPoints(std::vector<ChartPoint> inAddOrder) {
  // One stable sort gives the order of inserting one by one, without the quadratic cost of
  // inserting into the middle when the table's hours are out of order.
  if (!std::is_sorted(inAddOrder.begin(), inAddOrder.end(), LessX)) {
    std::stable_sort(inAddOrder.begin(), inAddOrder.end(), LessX);
  }
  points_ = std::move(inAddOrder);
}

}  // namespace sky
