#pragma once

#include "talov7/view/table_view.hpp"

namespace talov7::ui {

inline Duration durationOf(RowAnimation animation) {
  return std::chrono::milliseconds(animation == RowAnimation::none ? 0 : 300);
}

/// Where a row of this frame comes from when it is inserted, and goes to when it is deleted.
inline Rect offstage(Rect frame, RowAnimation animation) {
  if (animation == RowAnimation::left) frame.x -= frame.width;
  if (animation == RowAnimation::right) frame.x += frame.width;
  if (animation == RowAnimation::top) frame.y -= frame.height;
  if (animation == RowAnimation::bottom) frame.y += frame.height;
  return frame;
}

}  // namespace talov7::ui
