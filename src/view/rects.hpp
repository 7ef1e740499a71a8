#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "talov7/platform/geometry.hpp"

namespace talov7::ui {

/// False also for NaN.
inline bool hasArea(Rect rect) {
  return rect.width > 0 && rect.height > 0;
}

/// The same area with no negative size.
inline Rect standardized(Rect rect) {
  return {std::min(rect.x, rect.maxX()), std::min(rect.y, rect.maxY()), std::abs(rect.width),
          std::abs(rect.height)};
}

inline Rect centeredAt(Point center, Size size) {
  return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
}

/// Clockwise from the top left.
inline std::array<Point, 4> corners(Rect rect) {
  return {{{rect.x, rect.y}, {rect.maxX(), rect.y}, {rect.maxX(), rect.maxY()}, {rect.x, rect.maxY()}}};
}

inline Rect boxAround(std::span<const Point> points) {
  if (points.empty()) return {};
  Point least = points.front();
  Point most = least;
  for (const Point point : points) {
    least = {std::min(least.x, point.x), std::min(least.y, point.y)};
    most = {std::max(most.x, point.x), std::max(most.y, point.y)};
  }
  return {least.x, least.y, most.x - least.x, most.y - least.y};
}

/// The box around the rectangle's corners once `map` has moved each of them.
template <typename Map>
Rect mapped(Rect rect, Map map) {
  std::array<Point, 4> points = corners(rect);
  for (Point& point : points) point = map(point);
  return boxAround(points);
}

inline Rect united(Rect a, Rect b) {
  if (!hasArea(a) || !hasArea(b)) return hasArea(a) ? a : b;
  return boxAround(std::array{a.origin(), b.origin(), Point{a.maxX(), a.maxY()}, Point{b.maxX(), b.maxY()}});
}

/// Without area when the two do not meet.
inline Rect intersection(Rect a, Rect b) {
  const double x = std::max(a.x, b.x);
  const double y = std::max(a.y, b.y);
  return {x, y, std::min(a.maxX(), b.maxX()) - x, std::min(a.maxY(), b.maxY()) - y};
}

/// Turned clockwise about the origin. Quarter turns are exact, so a turned frame keeps whole numbers.
inline Point rotated(Point point, double angle) {
  const auto exact = [](double value) { return std::abs(value) < 1e-12 ? 0 : value; };
  const double cosine = exact(std::cos(angle));
  const double sine = exact(std::sin(angle));
  return {point.x * cosine - point.y * sine, point.x * sine + point.y * cosine};
}

}  // namespace talov7::ui
