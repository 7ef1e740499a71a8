#pragma once

#include <talov7/view/painter.hpp>

#include "style.hpp"

namespace viewer {

enum class Icon {
  point,
  line,
  rectangle,
  circle,
  bin,
  rotate,
  shutter,
  camera,
  back,
  forward,
  tick,
  minus,
  plus
};

/// Draws the icon in a square of 24 points around `center`.
void drawIcon(ui::Painter& painter, Icon icon, Point center, const ui::Color& color);

}  // namespace viewer
