// How the isotherm slider answers the pointer.

#include "talov7/widgets/isotherm/isother_view.hpp"

namespace talov7 {
namespace {

constexpr double kHandleReach = 20;

}  // namespace

void TQTouchView::setCanvasView(TQIsotherView* view) {
  // A link and not a shared pointer, because the slider holds its handles and the two would keep
  // each other alive. Without a slider, touches go no further than the handle.
  canvasView_ = view != nullptr ? view->anchor_.link() : ui::Link<TQIsotherView>();
}

ui::View* TQTouchView::hitTest(Point point) {
  // The negative inset lets touches count up to 20 outside the handle.
  const bool inReach = bounds().inset(-kHandleReach, -kHandleReach).contains(point);
  return inReach && !hidden() && alpha() != 0 ? this : nullptr;
}

void TQTouchView::touchesBegan(const ui::Touch& touch) {
  View::touchesBegan(touch);
  if (TQIsotherView* slider = canvasView()) slider->touchesBeganWithView(touch, *this);
}

void TQTouchView::touchesMoved(const ui::Touch& touch) {
  View::touchesMoved(touch);
  if (TQIsotherView* slider = canvasView()) slider->touchesMovedWithView(touch, *this);
}

void TQTouchView::touchesEnded(const ui::Touch& touch) {
  View::touchesEnded(touch);
  if (TQIsotherView* slider = canvasView()) slider->touchesEndedWithView(touch, *this);
}

void TQTouchView::touchesCancelled(const ui::Touch& touch) {
  View::touchesCancelled(touch);
  if (TQIsotherView* slider = canvasView()) slider->touchesCancelledWithView(touch, *this);
}

void TQIsotherView::touchesBeganWithView(const ui::Touch& touch, const TQTouchView& /*handle*/) {
  // Each move is worked out from these starting values and not from the move before, so dragging
  // away and back returns to the same temperature.
  moveMaxTemp_ = static_cast<float>(controlMaxTemp_);
  moveMinTemp_ = static_cast<float>(controlMinTemp_);
  startPoint_ = touch.location(superview());
}

void TQIsotherView::touchesMovedWithView(const ui::Touch& touch, const TQTouchView& handle) {
  // Measured in the superview, because the handle itself moves during the drag.
  endPoint_ = touch.location(superview());
  moveSelectTempViewWithView(handle);
}

void TQIsotherView::touchesEndedWithView(const ui::Touch& touch, const TQTouchView& /*handle*/) {
  startPoint_ = touch.location(superview());
}

void TQIsotherView::touchesCancelledWithView(const ui::Touch& touch, const TQTouchView& handle) {
  touchesEndedWithView(touch, handle);
}

void TQIsotherView::actionForPan(ui::PanRecognizer& pan, const TQTouchView& handle) {
  const ui::Touch touch{pan.location(nullptr)};
  pan.resetTranslation();
  if (pan.state() == ui::GestureState::began) {
    touchesBeganWithView(touch, handle);
  } else if (pan.state() == ui::GestureState::changed) {
    touchesMovedWithView(touch, handle);
  } else {
    touchesEndedWithView(touch, handle);
  }
}

void TQIsotherView::moveSelectTempViewWithView(const TQTouchView& handle) {
  const double barHeight = sliderView_->frame().height;
  // A bar that has not been given a height yet cannot be divided by.
  if (barHeight <= 0) return;
  const auto self = ui::share(this);  // The host may drop the view when it hears of the range.
  // y grows downwards, so moving up gives a positive rise. On a bar 200 high for 0 to 100, going
  // from y = 150 to 110 gives 100 / 200 * 40 = 20.
  const double rise = (maxTemp_ - minTemp_) / barHeight * (startPoint_.y - endPoint_.y);
  // Each handle pushes the other ahead of it.
  if (&handle == selectMaxTempView_.get()) {
    setControlMaxTemp(moveMaxTemp_ + rise);
    if (controlMinTemp_ > controlMaxTemp_) setControlMinTemp(controlMaxTemp_);
  } else if (&handle == selectMinTempView_.get()) {
    setControlMinTemp(moveMinTemp_ + rise);
    if (controlMinTemp_ > controlMaxTemp_) setControlMaxTemp(controlMinTemp_);
  }
  // The layout also pulls picks that went beyond the scale back into it, through
  // normalisePickedRange.
  updateTempLayouts();
}

void TQIsotherView::actionForAllLock() {
  const auto self = ui::share(this);
  isLockAll_ = !isLockAll_;
  // Set before the layout, which reads these flags to put the window's ends at the bar's ends.
  isLockMaxTemp_ = isLockMinTemp_ = isLockAll_;
  selectMaxTempView_->setHidden(isLockAll_);
  selectMinTempView_->setHidden(isLockAll_);
  // Locking and unlocking alike put the picks back to the whole scale.
  setControlMaxTemp(maxTemp_);
  setControlMinTemp(minTemp_);
  updateTempLayouts();
  updateLabelsLayout();
  reportStatus();
}

void TQIsotherView::actionForTapChangeTemp() const {
  // The copy stays valid even if the call replaces tapChangeTemp_.
  if (const Task report = tapChangeTemp_; report && !isLockAll_) report();
}

}  // namespace talov7
