/*
 * Makes the isotherm slider on request, reusing any existing one, and takes it off its superview
 * when destroyed.
 */
#include "talov7/widgets/isotherm/isother.hpp"

namespace talov7 {

TQIsother& TQIsother::createIsotherView() {
  if (!isotherView_) isotherView_ = std::make_shared<TQIsotherView>();
  return *this;
}

TQIsother& TQIsother::destroyIsotherView() {
  if (const auto view = std::exchange(isotherView_, nullptr)) view->removeFromSuperview();
  return *this;
}

}  // namespace talov7
