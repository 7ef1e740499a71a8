// A layer's geometry and its place in the tree.

#include "talov7/view/layer.hpp"

#include <algorithm>

#include "view/rects.hpp"
#include "view/redraw.hpp"

namespace talov7::ui {

Layer::Layer(Rect frame) : pose_{standardized(frame)} {}

Layer::~Layer() {
  for (const auto& child : children_) child->parent_ = nullptr;
}

Rect Layer::frame() const {
  return pose_.transform == Transform{} ? pose_.box : toParent(bounds(), pose_);
}

void Layer::setFrame(Rect frame) {
  const Rect oldBounds = bounds();
  setPose({standardized(frame), pose_.transform, pose_.alpha});
  if (bounds() != oldBounds) boundsChanged(oldBounds);
}

void Layer::setOrigin(Point origin) {
  const Rect box = pose_.box;
  const Rect outer = frame();
  setFrame({origin.x + (box.x - outer.x), origin.y + (box.y - outer.y), box.width, box.height});
}

void Layer::setCenter(Point center) {
  setFrame(centeredAt(center, pose_.box.size()));
}

void Layer::setBounds(Rect bounds) {
  const Rect oldBounds = this->bounds();
  if (bounds == oldBounds) return;
  change(scroll_, bounds.origin());
  if (bounds.size() != oldBounds.size()) {
    setPose({standardized(centeredAt(center(), bounds.size())), pose_.transform, pose_.alpha});
  }
  boundsChanged(oldBounds);
}

void Layer::setTransform(Transform transform) {
  setPose({pose_.box, transform, pose_.alpha});
}

void Layer::setAlpha(double alpha) {
  setPose({pose_.box, pose_.transform, std::clamp(alpha, 0.0, 1.0)});
}

void Layer::setHidden(bool hidden) {
  change(hidden_, hidden);
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  insertSublayer(layer, children_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
  if (!layer || isDescendantOf(*layer)) return;
  // The argument may be the old parent's own pointer, which the removal overwrites.
  const auto child = layer->shared_from_this();
  const bool isNew = child->parent_ != this;
  child->removeFromSuperlayer();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())), child);
  child->parent_ = this;
  setNeedsDisplay();
  if (isNew) child->movedToParent();
}

void Layer::removeFromSuperlayer() {
  if (parent_ == nullptr) return;
  setNeedsDisplay();
  const auto self = shared_from_this();
  std::erase(std::exchange(parent_, nullptr)->children_, self);
}

bool Layer::isDescendantOf(const Layer& ancestor) const {
  return this == &ancestor || (parent_ != nullptr && parent_->isDescendantOf(ancestor));
}

Point Layer::toParent(Point point, const Pose& pose) const {
  const Rect box = pose.box;
  const Point inBox{point.x - scroll_.x, point.y - scroll_.y};
  if (pose.transform == Transform{}) return {box.x + inBox.x, box.y + inBox.y};
  const Point arm = rotated({inBox.x - box.width / 2, inBox.y - box.height / 2}, pose.transform.angle);
  return {box.center().x + arm.x * pose.transform.scale, box.center().y + arm.y * pose.transform.scale};
}

Rect Layer::toParent(Rect rect, const Pose& pose) const {
  return mapped(rect, [&](Point corner) { return toParent(corner, pose); });
}

Point Layer::convertTo(Point point, const Layer* other) const {
  if (other == nullptr) {
    const Point inParent = toParent(point, pose_);
    return parent_ != nullptr ? parent_->convertTo(inParent, nullptr) : inParent;
  }
  return other->convertFrom(point, this);
}

// Goes no further up than the common ancestor, so that its place and scale cost no precision.
Point Layer::convertFrom(Point point, const Layer* other) const {
  while (other != nullptr && !isDescendantOf(*other)) {
    point = other->toParent(point, other->pose_);
    other = other->parent_;
  }
  if (other == this) return point;
  if (parent_ != nullptr) point = parent_->convertFrom(point, other);

  const auto& [box, transform, alpha] = pose_;
  if (transform == Transform{}) return {point.x - box.x + scroll_.x, point.y - box.y + scroll_.y};
  const Point arm = rotated({point.x - box.center().x, point.y - box.center().y}, -transform.angle);
  return {bounds().center().x + arm.x / transform.scale, bounds().center().y + arm.y / transform.scale};
}

Rect Layer::convertTo(Rect rect, const Layer* other) const {
  return mapped(rect, [&](Point corner) { return convertTo(corner, other); });
}

void Layer::setNeedsDisplay() {
  if (parent_ != nullptr) {
    parent_->setNeedsDisplay();
  } else if (isOnScreen()) {
    requestRedraw();
  }
}

}  // namespace talov7::ui
