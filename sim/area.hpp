#pragma once

#include <algorithm>
#include <cstdint>

#include "talov7/sim/scene.hpp"

namespace talov7::sim {

inline constexpr Area kWholeImage{0, 0, kImageWidth, kImageHeight};

constexpr bool isEmpty(Area area) {
  return area.width <= 0 || area.height <= 0;
}

/// What the picture holds of the area after it has grown by `margin` on every side.
constexpr Area clipped(Area area, int margin = 0) {
  if (isEmpty(area)) return {};
  const auto limit = [](std::int64_t value, int end) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, end));
  };
  const std::int64_t x = area.x;
  const std::int64_t y = area.y;
  const int left = limit(x - margin, kImageWidth);
  const int top = limit(y - margin, kImageHeight);
  return {left, top, limit(x + area.width + margin, kImageWidth) - left,
          limit(y + area.height + margin, kImageHeight) - top};
}

/// The smallest area that holds both.
constexpr Area united(Area a, Area b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
          std::max(a.y + a.height, b.y + b.height) - top};
}

/// Row by row.
template <typename Visit>
void forEachPixel(Area area, Visit&& visit) {
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) visit(x, y);
  }
}

}  // namespace talov7::sim
