#include "talov7/view/outline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "view/rects.hpp"

namespace talov7::ui {
namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;
constexpr double kFullTurn = 4 * kQuarterTurn;

}  // namespace

Outline Outline::line(Point from, Point to) {
  return Outline().moveTo(from).lineTo(to);
}

Outline Outline::rect(Rect box, double cornerRadius) {
  box = standardized(box);
  const double radius = std::min({cornerRadius, box.width / 2, box.height / 2});
  const bool rounded = radius > 0;
  const Rect inner = rounded ? box.inset(radius, radius) : box;
  Outline outline;
  double angle = 2 * kQuarterTurn;
  for (const Point corner : corners(inner)) {
    if (rounded) {
      outline.arc(corner, radius, angle, angle + kQuarterTurn);
    } else {
      outline.lineTo(corner);
    }
    angle += kQuarterTurn;
  }
  return outline.close();
}

Outline Outline::circle(Point center, double radius) {
  return Outline().arc(center, radius, 0, kFullTurn).close();
}

Outline& Outline::moveTo(Point point) {
  steps_.push_back({Verb::move, point});
  return *this;
}

Outline& Outline::lineTo(Point point) {
  const bool open = !steps_.empty() && steps_.back().verb != Verb::close;
  steps_.push_back({open ? Verb::line : Verb::move, point});
  return *this;
}

Outline& Outline::curveTo(Point control1, Point control2, Point point) {
  steps_.push_back({Verb::curve, point, control1, control2});
  return *this;
}

Outline& Outline::arc(Point center, double radius, double startAngle, double endAngle) {
  if (!std::isfinite(endAngle - startAngle)) return *this;
  const double sweep = std::clamp(endAngle - startAngle, -kFullTurn, kFullTurn);
  // A Bézier curve follows up to a quarter of a circle to within 0.03 % of its radius.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / kQuarterTurn - 1e-9)));
  const double step = sweep / pieces;
  const double handle = 4.0 / 3 * std::tan(step / 4);
  const auto at = [&](double angle, double tangent) {
    const Point offset = rotated({radius, radius * tangent}, angle);
    return Point{center.x + offset.x, center.y + offset.y};
  };
  lineTo(at(startAngle, 0));
  for (int piece = 0; piece < pieces; ++piece) {
    const double from = startAngle + piece * step;
    curveTo(at(from, handle), at(from + step, -handle), at(from + step, 0));
  }
  return *this;
}

Outline& Outline::close() {
  steps_.push_back({Verb::close});
  return *this;
}

Rect Outline::boundingBox() const {
  std::vector<Point> points;
  for (const Step& step : steps_) {
    if (step.verb != Verb::close) points.push_back(step.to);
    if (step.verb == Verb::curve) points.insert(points.end(), {step.control1, step.control2});
  }
  return boxAround(points);
}

}  // namespace talov7::ui
