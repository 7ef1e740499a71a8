#include "talov7/view/layer.hpp"
#include "view/rects.hpp"
#include "view/redraw.hpp"

namespace talov7::ui {

void Layer::render(Painter& painter) {
  if (isAnimating()) requestNextFrame();
  const Pose pose = shownPose();
  painter.withAlpha(pose.alpha, [&](Painter&) {
    painter.translate(-scroll_.x, -scroll_.y);
    if (shadow_.opacity > 0) {
      painter.drawShadow(shadow_, extent(pose), [&](Painter& mask) { renderContents(mask, pose); });
    }
    renderContents(painter, pose);
  });
}

void Layer::renderInParent(Painter& painter) {
  if (hidden_) return;
  const Pose pose = shownPose();
  painter.scoped([&](Painter&) {
    painter.translate(pose.box.center().x, pose.box.center().y);
    painter.rotate(pose.transform.angle);
    painter.scale(pose.transform.scale);
    painter.translate(-pose.box.width / 2, -pose.box.height / 2);
    render(painter);
  });
}

void Layer::renderContents(Painter& painter, const Pose& pose) {
  const Rect shown{scroll_.x, scroll_.y, pose.box.width, pose.box.height};
  if (backgroundColor_ != colors::clear) painter.fill(Outline::rect(shown, cornerRadius_), backgroundColor_);
  painter.scoped([&](Painter&) {
    if (clipsToBounds_) painter.clip(Outline::rect(shown, cornerRadius_));
    painter.scoped([&](Painter&) { draw(painter, shown); });
    for (const auto& child : children_) child->renderInParent(painter);
  });

  const double border = std::min({borderWidth_, shown.width / 2, shown.height / 2});
  if (border > 0) {
    const Rect middle = shown.inset(border / 2, border / 2);
    painter.stroke(Outline::rect(middle, cornerRadius_ - border / 2), borderColor_, border);
  }
}

Rect Layer::extent(const Pose& pose) const {
  const Rect shown{scroll_.x, scroll_.y, pose.box.width, pose.box.height};
  if (clipsToBounds_) return shown;
  Rect all = united(shown, drawnRect(shown));
  for (const auto& child : children_) {
    if (child->hidden_) continue;
    const Pose childPose = child->shownPose();
    all = united(all, child->toParent(child->extent(childPose), childPose));
  }
  return all;
}

void ShapeLayer::draw(Painter& painter, Rect /*bounds*/) {
  painter.fill(outline_, fillColor_);
  painter.stroke(outline_, strokeColor_, lineWidth_);
}

Rect ShapeLayer::drawnRect(Rect /*bounds*/) const {
  return outline_.boundingBox().inset(-lineWidth_, -lineWidth_);
}

void GradientLayer::draw(Painter& painter, Rect bounds) {
  const auto place = [&](Point fraction) {
    return Point{bounds.x + fraction.x * bounds.width, bounds.y + fraction.y * bounds.height};
  };
  painter.fillGradient(Outline::rect(bounds, cornerRadius()), stops_, place(startPoint_), place(endPoint_));
}

}  // namespace talov7::ui
