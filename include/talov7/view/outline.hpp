#pragma once

#include <span>
#include <vector>

#include "talov7/platform/geometry.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// A figure of straight and curved lines, to be filled, stroked or clipped to.
class Outline {
 public:
  enum class Verb { move, line, curve, close };

  /// Only a curve uses the control points.
  struct Step {
    Verb verb = Verb::close;
    Point to;
    Point control1;
    Point control2;

    bool operator==(const Step&) const = default;
  };

  static Outline line(Point from, Point to);

  /// A negative width or height extends to the left or upwards. The radius is limited to half the shorter
  /// side.
  static Outline rect(Rect box, double cornerRadius = 0);

  static Outline circle(Point center, double radius);

  Outline& moveTo(Point point);
  Outline& lineTo(Point point);

  /// A cubic Bézier curve.
  Outline& curveTo(Point control1, Point control2, Point point);

  /// Part of a circle, joined to the open figure by a line. Angles are radians, clockwise from the x axis.
  Outline& arc(Point center, double radius, double startAngle, double endAngle);

  Outline& close();

  std::span<const Step> steps() const { return steps_; }
  bool empty() const { return steps_.empty(); }

  /// The smallest rectangle around all points, control points included.
  Rect boundingBox() const;

  bool operator==(const Outline&) const = default;

 private:
  std::vector<Step> steps_;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
