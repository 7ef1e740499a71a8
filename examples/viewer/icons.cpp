// Line icons, in points from their centres.

#include "icons.hpp"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace viewer {
namespace {

// Angles are written as fractions of this full turn, so 0.25 * kTurn is a quarter.
constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kLineWidth = 1.7;

/// Collects the strokes of one icon.
struct Pen {
  ui::Outline outline;

  // Adds one open polyline; the list must not be empty, as its first point is read
  // unconditionally. That point is also the first lineTo target, which adds no length.
  Pen& through(std::initializer_list<Point> points) {
    outline.moveTo(*points.begin());
    for (const Point point : points) outline.lineTo(point);
    return *this;
  }

  Pen& arc(Point center, double radius, double from = 0, double to = kTurn) {
    // Moves to the arc's own start, so that no line joins it to the stroke before.
    outline.moveTo({center.x + radius * std::cos(from), center.y + radius * std::sin(from)});
    outline.arc(center, radius, from, to);
    return *this;
  }
};

Pen crosshair() {
  Pen pen;
  for (const Point way : {Point{1, 0}, Point{0, 1}, Point{-1, 0}, Point{0, -1}}) {
    // Each arm runs from 3.5 to 10 points out, and so crosses the ring of radius 6.5 while the
    // middle stays open.
    pen.through({{3.5 * way.x, 3.5 * way.y}, {10 * way.x, 10 * way.y}});
  }
  return pen.arc({}, 6.5);
}

/// Each blade runs from a corner of the opening, past the next corner, to the rim.
Pen iris() {
  constexpr int kBlades = 6;
  const auto polar = [](double radius, double turns) {
    return Point{radius * std::cos(turns * kTurn), radius * std::sin(turns * kTurn)};
  };
  Pen pen;
  for (int blade = 0; blade < kBlades; ++blade) {
    // The factor 1.0 forces a floating-point division; in integers every blade would get angle 0.
    const double turns = 1.0 * blade / kBlades;
    // Blade 0 runs from (4.5, 0) to about (-0.95, 9.45). On its way it passes (2.25, 3.9), the
    // corner where blade 1 starts, so the six blades enclose a hexagon.
    pen.through({polar(4.5, turns), polar(9.5, turns + 0.266)});
  }
  return pen.arc({}, 9.5);
}

Pen strokesOf(Icon icon) {
  switch (icon) {
    case Icon::point:
      return crosshair();
    case Icon::line:
      return Pen().through({{-5, 5}, {5, -5}}).arc({-7, 7}, 2.4).arc({7, -7}, 2.4);
    case Icon::rectangle:
      return {ui::Outline::rect({-9.5, -7.5, 19, 15}, 1.5)};
    case Icon::circle:
      return Pen().arc({}, 9);
    case Icon::bin:
      return Pen()
          .through({{-8.5, -6}, {8.5, -6}})
          .through({{-3, -6}, {-3, -9}, {3, -9}, {3, -6}})
          .through({{-6.5, -6}, {-5.5, 9}, {5.5, 9}, {6.5, -6}})
          .through({{-2, -2}, {-2, 5}})
          .through({{2, -2}, {2, 5}});
    case Icon::rotate:
      // The arc leaves 0.12 of a turn open and ends near (7.4, -4.1), close to the arrowhead's
      // corner at (8, -3.5).
      return Pen().arc({}, 8.5, 0.04 * kTurn, 0.92 * kTurn).through({{8, -9}, {8, -3.5}, {2.5, -3.5}});
    case Icon::shutter:
      return iris();
    case Icon::camera:
      return Pen()
          .through({{-10, -5}, {-5, -5}, {-3, -8}, {3, -8}, {5, -5}, {10, -5}, {10, 8}, {-10, 8}, {-10, -5}})
          .arc({0, 1.2}, 3.6);
    case Icon::back:
      return Pen().through({{3, -6}, {-3, 0}, {3, 6}});
    case Icon::forward:
      return Pen().through({{-2, -4.5}, {2.5, 0}, {-2, 4.5}});
    case Icon::tick:
      return Pen().through({{-6, 0}, {-2, 4.5}, {6, -5}});
    case Icon::minus:
      return Pen().through({{-6, 0}, {6, 0}});
    case Icon::plus:
      return Pen().through({{-6, 0}, {6, 0}}).through({{0, -6}, {0, 6}});
  }
  // Reached only by a value outside the enumeration, which then draws an empty outline.
  return {};
}

}  // namespace

void drawIcon(ui::Painter& painter, Icon icon, Point center, const ui::Color& color) {
  painter.scoped([&](ui::Painter&) {
    // The strokes are laid out around (0, 0), so moving the origin places them. They reach at most
    // 10 points along either axis, which leaves room for half the line width within the 24-point
    // square.
    painter.translate(center.x, center.y);
    painter.stroke(strokesOf(icon).outline, color, kLineWidth, ui::Painter::LineEnds::round);
  });
}

}  // namespace viewer
