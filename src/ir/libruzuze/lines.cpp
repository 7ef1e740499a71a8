/*
 * Lists the pixels of a straight line by walking its longer axis one pixel at a time. The slope
 * from get_slope decides which axis that is, and get_point_set asks select_pixel for each point
 * along it.
 */
#include <cmath>
#include <cstdlib>

#include "ir/libruzuze/library.hpp"

namespace talov7::ruzuze {
namespace {

bool isShallow(float slope) {
  return std::abs(slope) <= 1;
}

/// Halves round up.
std::int32_t nearest(double value) {
  const double whole = std::floor(value);
  return truncated<std::int32_t>(value - whole >= 0.5 ? whole + 1 : whole);
}

}  // namespace

// A vertical line gives an infinite slope, which counts as steep and later divides to an offset of
// 0 in x.
float get_slope(PixelPoint start, PixelPoint end) {
  return (static_cast<float>(start.y) - static_cast<float>(end.y)) /
         (static_cast<float>(start.x) - static_cast<float>(end.x));
}

// From (0, 0) to (3, 7) gives 7 + 1 = 8, both ends included.
std::uint16_t get_point_num(PixelPoint start, PixelPoint end) {
  return std::max(std::abs(std::int64_t{end.x} - start.x), std::abs(std::int64_t{end.y} - start.y)) + 1;
}

// On shallow lines t is the x of the pixel, on steep ones its y.
PixelPoint select_pixel(std::int32_t x0, std::int32_t y0, std::int32_t t, float slope) {
  const auto stepsFrom = [t](std::int64_t origin) { return static_cast<float>(t - origin); };
  if (isShallow(slope)) return {t, nearest(stepsFrom(x0) * slope + static_cast<float>(y0))};
  return {nearest(stepsFrom(y0) / slope + static_cast<float>(x0)), t};
}

int get_point_set(std::int32_t x0, std::int32_t y0, std::int32_t count, PixelPoint* points, float slope) {
  if (points == nullptr) return RUZUZE_FAIL("point set is NULL");
  const std::int64_t first = isShallow(slope) ? x0 : y0;
  // On falling steep lines y goes down, so that x still rises along the line.
  const std::int64_t step = slope < -1 ? -1 : 1;
  for (std::int32_t i = 0; i < count; ++i) {
    points[i] = select_pixel(x0, y0, static_cast<std::int32_t>(first + i * step), slope);
  }
  return kOk;
}

}  // namespace talov7::ruzuze
