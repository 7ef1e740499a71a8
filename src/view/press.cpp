/*
 * Follows one press and decides whether a tap recognizer, a pan recognizer or the hit view hears
 * of it. The constructor picks the nearest enabled recognizers on the way up from the hit view;
 * begin, any number of moves, and then end or cancel follow. Straying past the threshold drops the
 * tap for good and, if there is a pan, cancels the raw touch in its favour.
 */
#include "view/press.hpp"

#include <cmath>
#include <utility>

namespace talov7::ui {
namespace {

template <typename Kind>
std::shared_ptr<GestureRecognizer> enabledRecognizer(const View& view) {
  for (const auto& recognizer : view.gestureRecognizers()) {
    if (recognizer->enabled() && dynamic_cast<const Kind*>(recognizer.get()) != nullptr) return recognizer;
  }
  return nullptr;
}

}  // namespace

Point Touch::location(const View* view) const {
  return view != nullptr ? view->convertFrom(screenLocation, nullptr) : screenLocation;
}

void TapRecognizer::fire() {
  if (handler_) handler_(*this);
}

Point PanRecognizer::translation(const View* view) const {
  const Point from = origin_.location(view);
  const Point to = location(view);
  return {to.x - from.x, to.y - from.y};
}

void PanRecognizer::fire() {
  if (state() == GestureState::began) resetTranslation();
  if (handler_) handler_(*this);
}

Press::Press(View& hit, Point position) : start_{position}, current_{position} {
  bool tapClaimed = false;
  for (View* view = &hit; view != nullptr; view = view->superview()) {
    chain_.push_back(share(view));
    if (!pan_) pan_ = enabledRecognizer<PanRecognizer>(*view);
    // A view that claims taps may still use its own recognizer, but those of its ancestors are no
    // longer considered. Pans are not affected.
    if (!tap_ && !tapClaimed) tap_ = enabledRecognizer<TapRecognizer>(*view);
    tapClaimed |= view->claimsTaps();
  }
}

void Press::begin() {
  touching_ = true;
  chain_.front()->touchesBegan(start_);
}

void Press::move(Point position) {
  if (!isReachable(chain_.front().get())) cancelTouch();
  if (!isLive(pan_.get())) endPan(GestureState::cancelled);
  // The checks above come first because a view can leave the tree while the pointer rests.
  if (position == current_.screenLocation) return;
  current_ = {position};

  const Point start = start_.screenLocation;
  const bool strayed = std::hypot(position.x - start.x, position.y - start.y) > kDragThreshold;
  if (strayed) tap_ = nullptr;
  // The copy keeps the recognizer alive if a callback cancels the press, which empties pan_. While
  // a pan is possible, the hit view is sent no moves.
  if (const auto pan = pan_) {
    if (strayed && !panning_) {
      cancelTouch();
      panning_ = true;
      report(*pan, GestureState::began, start_);
    }
    if (panning_ && isLive(pan.get())) report(*pan, GestureState::changed, current_);
  } else if (touching_) {
    chain_.front()->touchesMoved(current_);
  }
}

void Press::end(Point position) {
  move(position);
  endPan(GestureState::ended);
  // The tap is still set only if the pointer never strayed. The touch is cancelled before it
  // fires, so the view does not also see an ended touch.
  if (const auto tap = std::exchange(tap_, nullptr); isLive(tap.get())) {
    cancelTouch();
    report(*tap, GestureState::ended, start_);
  } else if (std::exchange(touching_, false)) {
    chain_.front()->touchesEnded(current_);
  }
}

void Press::cancel() {
  tap_ = nullptr;
  cancelTouch();
  endPan(GestureState::cancelled);
}

bool Press::isReachable(const View* view) const {
  const View& window = *chain_.back();
  return view != nullptr && view->isDescendantOf(window) && !window.hidden();
}

bool Press::isLive(const GestureRecognizer* recognizer) const {
  return recognizer != nullptr && recognizer->enabled() && isReachable(recognizer->view());
}

void Press::cancelTouch() {
  if (std::exchange(touching_, false)) chain_.front()->touchesCancelled(current_);
}

void Press::endPan(GestureState state) {
  // Both fields are emptied before the report, so a callback that cancels the press cannot end the
  // pan twice.
  const auto pan = std::exchange(pan_, nullptr);
  if (std::exchange(panning_, false) && pan) report(*pan, state, current_);
}

void Press::report(GestureRecognizer& recognizer, GestureState state, Touch touch) {
  recognizer.state_ = state;
  recognizer.touch_ = touch;
  recognizer.fire();
  if (state == GestureState::ended || state == GestureState::cancelled) {
    recognizer.state_ = GestureState::possible;
  }
}

}  // namespace talov7::ui
