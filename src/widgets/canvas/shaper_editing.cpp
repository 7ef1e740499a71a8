// How the user moves, resizes and deletes an item on its view.

#include <algorithm>
#include <cmath>

#include "talov7/widgets/canvas/shaper_view.hpp"
#include "widgets/canvas/callback.hpp"
#include "widgets/canvas/least_size.hpp"

namespace talov7 {
namespace {

using enum TQCanvasMoveType;

/// How far from the overlay's edges an edited item stays.
constexpr double kMargin = 1;

/// How far a touch may be from an item's bounds, or from the edge or end that it grabs.
constexpr double kGrabReach = 20;

/// How far a touch may be from a line.
constexpr double kLineReach = 15;

Point moved(Point point, Point offset) {
  return {point.x + offset.x, point.y + offset.y};
}

// Each axis is tested on its own, so the reach is a square: a touch 20 across and 20 down still
// counts.
bool isWithinReach(Point a, Point b) {
  return std::abs(a.x - b.x) <= kGrabReach && std::abs(a.y - b.y) <= kGrabReach;
}

/// Where the zones of a small box overlap, the earlier one wins.
TQCanvasMoveType partAt(Point location, Size box) {
  // `location` counts from the box's own corner. In a box 100 by 60, (90, 30) is right, since 90 >
  // 80, and (90, 50) is bottomRight. A side of 40 or less leaves no room for whole, as its two
  // zones cover it.
  const bool atLeft = location.x <= kGrabReach;
  const bool atTop = location.y <= kGrabReach;
  const bool atRight = location.x > box.width - kGrabReach;
  const bool atBottom = location.y > box.height - kGrabReach;
  if (atLeft) return atTop ? topLeft : atBottom ? bottomLeft : left;
  if (atRight) return atTop ? topRight : atBottom ? bottomRight : right;
  return atTop ? top : atBottom ? bottom : whole;
}

/// The corner of the largest square that reaches from `fixed` towards `corner`.
Point squaredCorner(Point fixed, Point corner) {
  // The shorter side wins, so the result stays within the rectangle between both points and needs
  // no new clamping. From (10, 10) towards (50, -20) the side is 30 and the result (40, -20).
  const double side = std::min(std::abs(corner.x - fixed.x), std::abs(corner.y - fixed.y));
  return moved(fixed, {std::copysign(side, corner.x - fixed.x), std::copysign(side, corner.y - fixed.y)});
}

bool isRunning(const ui::PanRecognizer& pan) {
  return pan.state() == ui::GestureState::began || pan.state() == ui::GestureState::changed;
}

}  // namespace

void TQCanvasShaperView::setGestureEnable(bool enable) {
  gestureEnable_ = enable;
  updateGestures();
}

void TQCanvasShaperView::updateGestures() {
  // The view's switch and the item must agree; without an item the switch alone decides.
  const bool enabled = gestureEnable_ && !(item_ && item_->disableGesture());
  panGesture_->setEnabled(enabled);
  tapGesture_->setEnabled(enabled);
}

ui::View* TQCanvasShaperView::hitTest(Point point) {
  // An inert item must not shield the ones beneath it, or a dot under a rectangle could never be reached.
  if (!panGesture_->enabled() && !tapGesture_->enabled()) return nullptr;
  if (!bounds().inset(-kGrabReach, -kGrabReach).contains(point)) return nullptr;
  if (currentShapeType() != TQCanvasShapeType::line) return this;
  const auto& line = static_cast<const TQCanvasItemLine&>(*item_);
  // The item keeps its ends in the overlay's coordinates, while `point` is in this view's own.
  const Point start = convertFrom(line.startPoint(), superview());
  return _tq_point(point, start, convertFrom(line.endPoint(), superview())) ? this : nullptr;
}

bool TQCanvasShaperView::_tq_point(Point point, Point p0, Point p1) {
  // A line without length cannot be hit, and would make the division below one by zero.
  if (p0 == p1) return false;
  const Point segment{p1.x - p0.x, p1.y - p0.y};
  const Point arm{point.x - p0.x, point.y - p0.y};
  const double squaredLength = segment.x * segment.x + segment.y * segment.y;
  // How far along the segment the point lies, from 0 at p0 to 1 at p1. From (0, 0) to (100, 0),
  // the point (40, 12) gives 4000 / 10000 = 0.4, and the cross product below gives 1200 / 100 =
  // 12, a hit.
  const double along = (arm.x * segment.x + arm.y * segment.y) / squaredLength;
  // Beyond either end the distance to the endless line would reach too far, so the distance to
  // that end counts instead.
  if (along < 0) return std::hypot(arm.x, arm.y) <= kLineReach;
  if (along > 1) return std::hypot(point.x - p1.x, point.y - p1.y) <= kLineReach;
  return std::abs(arm.x * segment.y - arm.y * segment.x) / std::sqrt(squaredLength) <= kLineReach;
}

void TQCanvasShaperView::actionForTap() {
  const auto self = ui::share(this);
  callIfSet(tapBlock_, *this);
}

void TQCanvasShaperView::actionForPan(ui::PanRecognizer& pan) {
  const auto self = ui::share(this);
  // A view that was taken off the overlay in mid-drag has nothing left to move in.
  const TQCanvasShapeType kind = superview() != nullptr ? currentShapeType() : TQCanvasShapeType::none;
  if (kind == TQCanvasShapeType::dot) moveDot(pan);
  if (kind == TQCanvasShapeType::line) solveLineEdgeMove(pan);
  if (kind == TQCanvasShapeType::rect || kind == TQCanvasShapeType::circle) solveBoxEdgeMove(pan);

  isDrawing_ = isRunning(pan);
  // grabLine only ever sets lineEnd and relies on finding whole here from the drag before.
  if (!isDrawing_) moveType_ = whole;
  callIfSet(canvasChanged_, isDrawing_);
  // Makes the next translation a step since this call. The solvers add it to points that have
  // already moved, so a running total would count earlier steps twice.
  pan.resetTranslation();
}

Size TQCanvasShaperView::overlaySize() const {
  return superview() != nullptr ? superview()->bounds().size() : Size{};
}

Point TQCanvasShaperView::getPointInSafeArea(Point point) const {
  const Size overlay = overlaySize();
  return {std::min(std::max(point.x, kMargin), overlay.width - kMargin),
          std::min(std::max(point.y, kMargin), overlay.height - kMargin)};
}

// A box pushed against an edge is squeezed, not stopped: in an overlay 200 wide, a box at x = 150
// and 40 wide, moved by 20, becomes 29 wide and ends at 199. Just the first edge found is handled;
// moveBox clamps both corners afterwards.
Rect TQCanvasShaperView::getRectInSafeArea(Rect rect, Point offset) const {
  const Size overlay = overlaySize();
  const auto [x, y] = moved(rect.origin(), offset);
  if (x < kMargin) return {kMargin, y, rect.width + offset.x, rect.height};
  if (y < kMargin) return {x, kMargin, rect.width, rect.height + offset.y};
  if (overlay.width - (x + rect.width) < kMargin) return {x, y, overlay.width - x - kMargin, rect.height};
  if (overlay.height - (y + rect.height) < kMargin) return {x, y, rect.width, overlay.height - y - kMargin};
  return {x, y, rect.width, rect.height};
}

void TQCanvasShaperView::moveDot(ui::PanRecognizer& pan) {
  setCenter(moved(center(), pan.translation(superview())));
  const Size overlay = overlaySize();
  const Rect box = frame();
  if (box.x < kMargin) {
    setOrigin({kMargin, box.y});
  } else if (box.y < kMargin) {
    setOrigin({box.x, kMargin});
  } else if (overlay.width - box.maxX() < kMargin) {
    setOrigin({overlay.width - box.width - kMargin, box.y});
  } else if (overlay.height - box.maxY() < kMargin) {
    setOrigin({box.x, overlay.height - box.height - kMargin});
  }
  // Written last, so that the item gets the corrected centre; the change comes back through
  // itemChanged, which redraws and reports.
  std::static_pointer_cast<TQCanvasItemDot>(item_)->setPoint(center());
}

void TQCanvasShaperView::solveLineEdgeMove(ui::PanRecognizer& pan) {
  if (pan.state() == ui::GestureState::began) return grabLine(pan.location(superview()));
  if (!isRunning(pan)) return endDrag();
  const Point offset = pan.translation(this);
  movePoint_ = getPointInSafeArea(moved(movePoint_, offset));
  // With whole both ends move, with lineEnd just the grabbed one. Each is clamped alone, so a line
  // pushed against an edge can get shorter or turn.
  freezePoint_ = getPointInSafeArea(moveType_ == whole ? moved(freezePoint_, offset) : freezePoint_);
  reshape(freezePoint_, movePoint_);
}

void TQCanvasShaperView::grabLine(Point location) {
  // The grabbed end has to be movePoint_. After a swap the item's start and end change places too,
  // since reshape writes freezePoint_ as the start. With neither end in reach, the whole line
  // moves.
  if (isWithinReach(location, freezePoint_)) std::swap(movePoint_, freezePoint_);
  if (isWithinReach(location, movePoint_)) moveType_ = lineEnd;
}

void TQCanvasShaperView::solveBoxEdgeMove(ui::PanRecognizer& pan) {
  if (pan.state() == ui::GestureState::began) return grabBox(pan.location(this));
  if (!isRunning(pan)) return endDrag();
  moveBox(pan.translation(this));
  const bool isCircle = currentShapeType() == TQCanvasShapeType::circle;
  // A circle moved whole is squared as well, as the overlay's edge may have squeezed its frame.
  reshape(freezePoint_, isCircle ? squaredCorner(freezePoint_, movePoint_) : movePoint_);
}

void TQCanvasShaperView::grabBox(Point location) {
  moveType_ = partAt(location, bounds().size());
  if (moveType_ == whole) return;
  const Rect box = frame();
  movePoint_ = box.origin();
  freezePoint_ = {box.maxX(), box.maxY()};
  // The points begin as top left and bottom right, which suits topLeft, top and left. For a box
  // from (10, 10) to (60, 40), topRight swaps just x: movePoint_ becomes (60, 10) and freezePoint_
  // (10, 40).
  const bool opposite = moveType_ == right || moveType_ == bottom || moveType_ == bottomRight;
  if (opposite || moveType_ == topRight) std::swap(movePoint_.x, freezePoint_.x);
  if (opposite || moveType_ == bottomLeft) std::swap(movePoint_.y, freezePoint_.y);
}

void TQCanvasShaperView::moveBox(Point offset) {
  if (moveType_ == whole) {
    setFrame(getRectInSafeArea(frame(), offset));
    freezePoint_ = frame().origin();
    movePoint_ = {frame().maxX(), frame().maxY()};
  } else {
    if (moveType_ == left || moveType_ == right) offset.y = 0;
    if (moveType_ == top || moveType_ == bottom) offset.x = 0;
    movePoint_ = moved(getPointInSafeArea(movePoint_), offset);
  }
  freezePoint_ = getPointInSafeArea(freezePoint_);
  movePoint_ = getPointInSafeArea(movePoint_);
}

// Rects and circles come here as well: their items are lines too, with two opposite corners as
// start and end.
void TQCanvasShaperView::reshape(Point start, Point end) {
  // The view observes both points, so writing them redraws it.
  const auto line = std::static_pointer_cast<TQCanvasItemLine>(item_);
  line->setStartPoint(start);
  line->setEndPoint(end);
}

void TQCanvasShaperView::endDrag() {
  const auto& line = static_cast<const TQCanvasItemLine&>(*item_);
  // A shape left too small counts as a tap, so the host hears of it through the same block.
  if (isTooSmall(currentShapeType(), line.startPoint(), line.endPoint())) actionForTap();
}

}  // namespace talov7
