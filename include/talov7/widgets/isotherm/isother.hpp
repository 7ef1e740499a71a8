#pragma once

#include <memory>
#include <utility>

#include "talov7/widgets/isotherm/isother_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The host's handle on an isotherm slider; its calls chain. The host adds the view to a superview itself.
/// Main thread.
class TQIsother {
 public:
  static std::shared_ptr<TQIsother> isother() { return std::make_shared<TQIsother>(); }

  /// Makes the view unless there is one.
  TQIsother& createIsotherView();

  /// Takes the view out of its superview and lets go of it.
  TQIsother& destroyIsotherView();

  /// Null until it is created.
  const std::shared_ptr<TQIsotherView>& isotherView() const { return isotherView_; }
  void setIsotherView(std::shared_ptr<TQIsotherView> view) { isotherView_ = std::move(view); }

 private:
  std::shared_ptr<TQIsotherView> isotherView_;
};

}  // namespace talov7
#pragma GCC visibility pop
