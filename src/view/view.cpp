#include "talov7/view/view.hpp"

#include <algorithm>

namespace talov7::ui {
namespace {

/// Fainter than this a view takes no touches.
constexpr double kLeastTouchableAlpha = 0.01;

/// A layout may unsettle views that have had their turn; this ends a quarrel between two of them.
constexpr int kMostLayoutPasses = 8;

}  // namespace

Rect Insets::within(Rect rect) const {
  return {rect.x + left, rect.y + top, std::max(0.0, rect.width - left - right),
          std::max(0.0, rect.height - top - bottom)};
}

View::~View() {
  for (const auto& recognizer : recognizers_) recognizer->view_ = nullptr;
}

View* View::superview() const {
  return dynamic_cast<View*>(superlayer());
}

std::vector<std::shared_ptr<View>> View::subviews() const {
  std::vector<std::shared_ptr<View>> views;
  for (const auto& layer : sublayers()) {
    if (auto view = std::dynamic_pointer_cast<View>(layer)) views.push_back(std::move(view));
  }
  return views;
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling) {
  if (view.get() == &sibling) return;
  std::size_t behind = 0;
  for (const auto& layer : sublayers()) {
    if (layer != view) ++behind;
    if (layer.get() == &sibling) break;
  }
  insertSublayer(view, behind);
}

void View::pinToSuperview(Insets insets) {
  pin_ = insets;
  superviewChanged();
}

void View::superviewChanged() {
  if (pin_ && superlayer() != nullptr) setFrame(pin_->within(superlayer()->bounds()));
}

void View::boundsChanged(Rect /*oldBounds*/) {
  setNeedsLayout();
  for (const auto& view : subviews()) view->superviewChanged();
}

void View::movedToParent() {
  setNeedsLayout();
  superviewChanged();
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  setNeedsDisplay();
}

void View::layoutIfNeeded() {
  const auto self = share(this);
  for (int pass = 0; pass < kMostLayoutPasses; ++pass) {
    if (!layoutPass()) break;
  }
}

bool View::layoutPass() {
  bool changed = needsLayout_ && !layingOut_;
  if (changed) {
    layingOut_ = true;
    layoutSubviews();
    layingOut_ = needsLayout_ = false;
  }
  for (const auto& view : subviews()) changed |= view->layoutPass();
  return changed;
}

void View::setLayoutHandler(std::function<void(View&)> handler) {
  layoutHandler_ = std::move(handler);
  setNeedsLayout();
}

void View::layoutSubviews() {
  if (const auto handler = layoutHandler_) handler(*this);
}

Size View::sizeThatFits(Size /*limit*/) const {
  return bounds().size();
}

void View::sizeToFit() {
  const Point origin = frame().origin();
  const Size size = sizeThatFits(bounds().size());
  setBounds({bounds().x, bounds().y, size.width, size.height});
  setOrigin(origin);
}

View* View::hitTest(Point point) {
  if (hidden() || alpha() < kLeastTouchableAlpha || !userInteractionEnabled_ || !pointInside(point)) {
    return nullptr;
  }
  const auto views = subviews();
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    if (View* hit = (*view)->hitTest(convertTo(point, view->get()))) return hit;
  }
  return this;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer || recognizer->view_ == this) return;
  recognizers_.push_back(recognizer);
  View* previous = std::exchange(recognizer->view_, this);
  if (previous != nullptr) std::erase(previous->recognizers_, recognizers_.back());
}

void View::touchesBegan(const Touch& touch) {
  if (View* next = superview()) next->touchesBegan(touch);
}

void View::touchesMoved(const Touch& touch) {
  if (View* next = superview()) next->touchesMoved(touch);
}

void View::touchesEnded(const Touch& touch) {
  if (View* next = superview()) next->touchesEnded(touch);
}

void View::touchesCancelled(const Touch& touch) {
  if (View* next = superview()) next->touchesCancelled(touch);
}

void View::scrollWheel(Point delta) {
  if (View* next = superview()) next->scrollWheel(delta);
}

std::optional<Image> View::snapshot(double scale) {
  layoutIfNeeded();
  return drawImage(bounds().size(), scale, [this](Painter& painter) { render(painter); });
}

}  // namespace talov7::ui
