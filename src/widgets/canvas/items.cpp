/*
 * Gives items their kind and name, converts between points on the canvas and pixels of the image,
 * and lets a line report changes of its extreme dots as its own. The conversions rely on the image
 * and content sizes having been set on the item before.
 */
#include "talov7/widgets/canvas/items.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace talov7 {
namespace {

double rescaled(double coordinate, std::int64_t fromSize, std::int64_t toSize) {
  // With a content width of 320 and an image width of 640, 160 becomes 320. A size of 0, as before
  // the sizes are known, gives 0 instead of a division by zero.
  return fromSize != 0 ? coordinate * (static_cast<double>(toSize) / static_cast<double>(fromSize)) : 0;
}

std::string kindLetter(const TQCanvasItemBase& item) {
  constexpr const char* kLetters[] = {"", "P", "L", "R", "C"};
  const bool isDot = dynamic_cast<const TQCanvasItemDot*>(&item) != nullptr;
  // The letters are indexed by the enum's value, so their order must follow TQCanvasShapeType. The
  // cast also accepts classes derived from the dot, for which shapeType() returns none.
  return kLetters[static_cast<std::size_t>(isDot ? TQCanvasShapeType::dot : item.shapeType())];
}

std::any pointOf(const std::shared_ptr<TQCanvasItemDot>& dot) {
  return dot ? std::any(dot->point()) : std::any();
}

}  // namespace

TQCanvasShapeType TQCanvasItemBase::shapeType() const {
  // Compares the exact dynamic type, so an object of a further derived class counts as none.
  const std::type_info& type = typeid(*this);
  if (type == typeid(TQCanvasItemDot)) return TQCanvasShapeType::dot;
  if (type == typeid(TQCanvasItemLine)) return TQCanvasShapeType::line;
  if (type == typeid(TQCanvasItemRect)) return TQCanvasShapeType::rect;
  return type == typeid(TQCanvasItemCircle) ? TQCanvasShapeType::circle : TQCanvasShapeType::none;
}

std::string TQCanvasItemBase::tagName() const {
  std::string name = customName_.value_or("");
  // With custom names enabled, an empty name stays empty. Otherwise a name that was set wins, and
  // without one a line with index 0 is called L1.
  if (enableCustomTagName_ || !name.empty()) return name;
  return kindLetter(*this) +
         std::to_string(static_cast<std::int64_t>(static_cast<std::uint64_t>(index_) + 1));
}

Point TQCanvasItemBase::imagePointToUIPoint(Point imagePoint) const {
  return {rescaled(imagePoint.x, imageWidth_, contentWidth_),
          rescaled(imagePoint.y, imageHeight_, contentHeight_)};
}

Point TQCanvasItemBase::toImage(Point point) const {
  return {rescaled(point.x, contentWidth_, imageWidth_), rescaled(point.y, contentHeight_, imageHeight_)};
}

Point TQCanvasItemLine::rectImageStartPoint() const {
  // The corners do not depend on the drawing direction: a line from (30, 10) to (10, 40) has the
  // corners (10, 10) and (30, 40) before conversion.
  return toImage({std::min(startPoint_.x, endPoint_.x), std::min(startPoint_.y, endPoint_.y)});
}

Point TQCanvasItemLine::rectImageEndPoint() const {
  return toImage({std::max(startPoint_.x, endPoint_.x), std::max(startPoint_.y, endPoint_.y)});
}

float TQCanvasItemLine::areaWidth() const {
  return std::abs(static_cast<float>(rectImageStartPoint().x - rectImageEndPoint().x));
}

float TQCanvasItemLine::areaHeight() const {
  return std::abs(static_cast<float>(rectImageStartPoint().y - rectImageEndPoint().y));
}

void TQCanvasItemLine::setMinTempDot(std::shared_ptr<TQCanvasItemDot> dot) {
  setExtreme(minimum_, std::move(dot), "minTempDot", "minTempDot.point");
}

void TQCanvasItemLine::setMaxTempDot(std::shared_ptr<TQCanvasItemDot> dot) {
  setExtreme(maximum_, std::move(dot), "maxTempDot", "maxTempDot.point");
}

void TQCanvasItemLine::setExtreme(Extreme& extreme, std::shared_ptr<TQCanvasItemDot> dot,
                                  std::string_view keyPath, std::string_view pointPath) {
  const auto passOn = [this, pointPath](const Change& move) {
    notify({pointPath, move.oldValue, move.newValue});
  };
  // Built before the assignment below, while the old dot is still there to give its point. A
  // missing dot yields an empty value.
  const Change replacement{pointPath, pointOf(extreme.dot), pointOf(dot)};
  // The subscription to the new dot takes the place of the old one, so later moves are reported
  // for the current dot.
  extreme.moves = dot ? dot->observe("point", passOn) : nullptr;
  assign(keyPath, extreme.dot, std::move(dot));
  notify(replacement);
}

}  // namespace talov7
