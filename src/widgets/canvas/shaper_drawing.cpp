// How an item view draws its item's shape and name.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "talov7/widgets/canvas/shaper_view.hpp"

namespace talov7 {
namespace {

// Lengths are in points. The ticks stand around a dot's ring, and the disc marks the middle of a
// target.
constexpr double kRingWidth = 2;
constexpr double kTargetDiscRadius = 5;
constexpr double kTickWidth = 2;
constexpr double kTickGap = 2;
constexpr double kDefaultTickLength = 4;
constexpr Size kDotLabelRoom{200, 50};
constexpr double kDotLabelGap = 10;
constexpr std::chrono::milliseconds kTurnDuration{300};

// The turn that makes text upright for a device held this way; orientations without a case of
// their own, portrait among them, need none.
double uprightAngle(DeviceOrientation orientation) {
  switch (orientation) {
    case DeviceOrientation::portraitUpsideDown:
      return std::numbers::pi;
    case DeviceOrientation::landscapeLeft:
      return std::numbers::pi / 2;
    case DeviceOrientation::landscapeRight:
      return -std::numbers::pi / 2;
    default:
      return 0;
  }
}

/// How far a label sticks out of the overlay on its own upper and lower side, and where its text ends.
struct Overflow {
  double above = 0;
  double below = 0;
  double ahead = 0;
};

// Translates the overlay's edges into the label's own sides. In landscapeLeft the label is turned
// by a quarter, so its upper side faces the right edge and its text runs towards the bottom. In
// portrait, a label from 290 to 350 in an overlay 320 wide has an ahead of 30. Other orientations
// report nothing, so the label stays where it is.
Overflow overflowOf(Rect label, Size overlay, DeviceOrientation orientation) {
  const double left = std::max(0.0, -label.x);
  const double top = std::max(0.0, -label.y);
  const double right = std::max(0.0, label.maxX() - overlay.width);
  const double bottom = std::max(0.0, label.maxY() - overlay.height);
  switch (orientation) {
    case DeviceOrientation::portrait:
      return {top, bottom, right};
    case DeviceOrientation::portraitUpsideDown:
      return {bottom, top, left};
    case DeviceOrientation::landscapeLeft:
      return {right, left, bottom};
    case DeviceOrientation::landscapeRight:
      return {left, right, top};
    default:
      return {};
  }
}

ui::Outline outlineOf(TQCanvasShapeType kind, Point start, Point end) {
  // A circle takes its size from the width alone and touches the left and top edges of the view.
  // Points are in the view's own coordinates.
  const double radius = std::abs(end.x - start.x) / 2;
  switch (kind) {
    case TQCanvasShapeType::line:
      return ui::Outline::line(start, end);
    case TQCanvasShapeType::rect:
      return ui::Outline::rect({start.x, start.y, end.x - start.x, end.y - start.y});
    case TQCanvasShapeType::circle:
      return ui::Outline::circle({radius, radius}, radius);
    default:
      return {};
  }
}

void paint(ui::ShapeLayer& layer, const ui::Outline& outline, const ui::Color& stroke, double lineWidth,
           const ui::Color& fill = ui::colors::clear) {
  layer.setOutline(outline);
  layer.setStrokeColor(stroke);
  layer.setLineWidth(lineWidth);
  layer.setFillColor(fill);
}

void place(ui::View& view, Point center, Size size) {
  view.setFrame({center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
}

}  // namespace

void TQCanvasShaperView::drawWithBezierPath() {
  if (!item_) return;
  if (currentShapeType() != TQCanvasShapeType::dot) return drawOutline();
  const auto& dot = static_cast<const TQCanvasItemDot&>(*item_);
  dot.iconImage() ? drawIcon(dot) : drawRing(dot);
  // Comes after the icon or ring, because those set the bounds that the label is placed by.
  placeLabel();
}

const std::shared_ptr<ui::ShapeLayer>& TQCanvasShaperView::ensureLayer(
    std::shared_ptr<ui::ShapeLayer>& layer) {
  // The parameter refers to the member that holds the layer, so the layer is made once and reused
  // at each redraw.
  if (!layer) addSublayer(layer = std::make_shared<ui::ShapeLayer>());
  return layer;
}

void TQCanvasShaperView::drawIcon(const TQCanvasItemDot& dot) {
  removeTickMarks();
  if (!dotImageView_) addSubview(dotImageView_ = std::make_shared<ui::ImageView>());
  dotImageView_->setImage(dot.iconImage());
  // The view takes the icon's size around the dot's point first, as the image view is then fitted
  // to these bounds.
  place(*this, dot.point(), dotImageView_->sizeThatFits({}));
  dotImageView_->setFrame(bounds());
  // Empties the layer in case a ring was drawn before the dot got its icon.
  paint(*shapeLayer(), {}, ui::colors::clear, 0);
}

void TQCanvasShaperView::drawRing(const TQCanvasItemDot& dot) {
  // The radius serves as the full width here: a value of 20 gives a view of 20 by 20 and a ring
  // with a radius of 10.
  place(*this, dot.point(), {dot.radius(), dot.radius()});
  const Point middle = bounds().center();
  const ui::Color fill = dot.centerPointColor().value_or(ui::colors::clear);
  paint(*shapeLayer(), ui::Outline::circle(middle, dot.radius() / 2), dot.mainColor(), kRingWidth,
        dot.isTarget() ? ui::colors::clear : fill);
  // A target has its fill in the small disc, another dot in the whole ring. Both layers are
  // painted each time, so that the old fill goes when isTarget changes.
  paint(*innerShaperLayer(), ui::Outline::circle(middle, kTargetDiscRadius), ui::colors::clear, 0,
        dot.isTarget() ? fill : ui::colors::clear);
  dot.hideArrow() ? removeTickMarks() : addArrowInPointView(*this);
}

void TQCanvasShaperView::drawOutline() {
  clearTempViews();
  ui::Outline outline;
  if (const auto* line = dynamic_cast<const TQCanvasItemLine*>(item_.get())) {
    const Point start = line->startPoint();
    const Point end = line->endPoint();
    // The frame starts at the upper left corner, while the local points keep the direction of the
    // line. From (30, 10) to (10, 40), the frame is 20 by 30 at (10, 10), and the line runs from
    // (20, 0) to (0, 30).
    const Point corner{std::min(start.x, end.x), std::min(start.y, end.y)};
    setFrame({corner.x, corner.y, std::abs(end.x - start.x), std::abs(end.y - start.y)});
    outline = outlineOf(currentShapeType(), {start.x - corner.x, start.y - corner.y},
                        {end.x - corner.x, end.y - corner.y});
  }
  // The label comes first, so that the shape is drawn over it.
  placeLabel();
  paint(*shapeLayer(), outline, item_->mainColor(), item_->lineWidth());
}

void TQCanvasShaperView::removeTickMarks() {
  for (const auto& view : subviews()) {
    // Ticks are plain views and are told apart by type, so a subview that is neither a label nor
    // an image view is removed with them.
    const bool stays =
        std::dynamic_pointer_cast<ui::Label>(view) || std::dynamic_pointer_cast<ui::ImageView>(view);
    if (!stays) view->removeFromSuperview();
  }
}

void TQCanvasShaperView::addArrowInPointView(ui::View& view) {
  removeTickMarks();
  const auto* dot = dynamic_cast<const TQCanvasItemDot*>(item_.get());
  // A label and an image view may be present; with more subviews than these two, no ticks are
  // added.
  if (dot == nullptr || view.subviews().size() > 2) return;

  constexpr Point kDirections[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  const double length = dot->arrowLength() != 0 ? dot->arrowLength() : kDefaultTickLength;
  // Distance from the middle of the dot to the middle of a tick. For a width of 20 and a length of
  // 4 it is 10 + 2 + 2 = 14, so the tick spans 12 to 16 and leaves a gap of 2 to the ring's edge.
  const double reach = view.bounds().width / 2 + kTickGap + length / 2;
  const Point middle = view.bounds().center();
  for (const Point direction : kDirections) {
    const auto tick = std::make_shared<ui::View>();
    place(*tick, {middle.x + direction.x * reach, middle.y + direction.y * reach},
          direction.x == 0 ? Size{kTickWidth, length} : Size{length, kTickWidth});
    tick->setBackgroundColor(dot->mainColor());
    view.addSubview(tick);
  }
}

void TQCanvasShaperView::placeLabel() {
  if (!label_) {
    addSubview(label_ = std::make_shared<ui::Label>());
    label_->setTextAlignment(ui::TextAlignment::center);
    label_->setNumberOfLines(0);
  }
  label_->setStyledText({item_->tagName(), item_->textFont().value_or(ui::Font{}),
                         item_->textColor().value_or(ui::colors::text)});
  if (currentShapeType() == TQCanvasShapeType::dot) {
    return placeDotLabel(static_cast<const TQCanvasItemDot&>(*item_));
  }
  place(*label_, bounds().center(), label_->sizeThatFits({}));
  // Just the label turns here, as the outline must stay on the points that were drawn. For a dot,
  // placeDotLabel turns the whole view.
  orientateView(*label_, item_->orientation());
}

void TQCanvasShaperView::placeDotLabel(const TQCanvasItemDot& dot) {
  const Size size = ui::measureText(label_->text(), label_->font(), {kDotLabelRoom});
  // Offsets count from the view's right edge. Automatic placing centers the text vertically: a
  // view 20 high and a text 14 high give y = 3. Otherwise textOffset names the lower left corner
  // of the text, hence the subtracted height.
  const Point offset = dot.autoResizeLabel() ? Point{kDotLabelGap, (bounds().height - size.height) / 2}
                                             : Point{dot.textOffset().x, dot.textOffset().y - size.height};
  label_->setFrame({bounds().width + offset.x, offset.y, size.width, size.height});
  // Must come before keepLabelInOverlay, which converts the label's frame through this turn.
  orientateView(*this, dot.orientation());
  if (dot.autoResizeLabel()) keepLabelInOverlay();
}

void TQCanvasShaperView::keepLabelInOverlay() {
  if (superview() == nullptr) return;
  Rect frame = label_->frame();
  const Overflow overflow = overflowOf(convertTo(frame, superview()), overlaySize(), item_->orientation());
  // The overflow is already given in the label's own directions, so it can be applied to the
  // untransformed frame: a label that sticks out by 8 on its lower side moves up by 8.
  frame.y += overflow.above - overflow.below;
  // Text that runs out at its end moves to the other side of the dot: a label 40 wide gets x = -50
  // and ends 10 before the view's edge.
  if (overflow.ahead > 0) frame.x = -frame.width - kDotLabelGap;
  label_->setFrame(frame);
}

void TQCanvasShaperView::orientateView(ui::View& view, DeviceOrientation orientation) const {
  const Task turn = [&] { view.setTransform(ui::Transform::rotation(uprightAngle(orientation))); };
  // moveToDrawShape switches animation off for its items, so their labels turn at once during a
  // drag. Without an item the turn is animated.
  item_ && item_->disableAnimated() ? turn() : ui::animate(kTurnDuration, turn);
}

}  // namespace talov7
