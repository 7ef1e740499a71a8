#pragma once

#pragma GCC visibility push(default)
namespace talov7 {

/// A position; y grows downwards.
struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;

  bool operator==(const Size&) const = default;
};

/// A rectangle from its top-left corner.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  constexpr Point origin() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  constexpr double maxX() const { return x + width; }
  constexpr double maxY() const { return y + height; }
  constexpr Point center() const { return {x + width / 2, y + height / 2}; }

  /// The left and top edges belong to the rectangle, the right and bottom edges do not.
  constexpr bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }

  /// Smaller by `dx` at the left and right and by `dy` at the top and bottom; negative values grow it.
  constexpr Rect inset(double dx, double dy) const {
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace talov7
#pragma GCC visibility pop
