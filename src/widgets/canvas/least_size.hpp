#pragma once

#include <cmath>

#include "talov7/widgets/canvas/config.hpp"

namespace talov7 {

/// Whether an item between these points is too small to keep: a line that is short along both axes, or a
/// rectangle that is thin along either. A new item is judged in image pixels, an edited one in points.
inline bool isTooSmall(TQCanvasShapeType kind, Point start, Point end) {
  constexpr double kVanishingSize = 2;
  const bool narrow = std::abs(start.x - end.x) <= kVanishingSize;
  const bool flat = std::abs(start.y - end.y) <= kVanishingSize;
  if (kind == TQCanvasShapeType::line) return narrow && flat;
  return kind == TQCanvasShapeType::rect && (narrow || flat);
}

}  // namespace talov7
