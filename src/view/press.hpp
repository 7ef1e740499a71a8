#pragma once

#include <memory>
#include <vector>

#include "talov7/view/view.hpp"

namespace talov7::ui {

/// One press of the pointer, from going down to lifting. It decides between a tap, a drag and a raw touch,
/// and keeps all who take part alive, so that their callbacks may take any view out of the tree.
class Press {
 public:
  Press(View& hit, Point position);

  void begin();
  void move(Point position);
  void end(Point position);
  void cancel();

 private:
  bool isReachable(const View* view) const;
  bool isLive(const GestureRecognizer* recognizer) const;
  void cancelTouch();
  void endPan(GestureState state);
  static void report(GestureRecognizer& recognizer, GestureState state, Touch touch);

  /// The view that was hit, then its ancestors up to the window.
  std::vector<std::shared_ptr<View>> chain_;
  std::shared_ptr<GestureRecognizer> tap_;
  std::shared_ptr<GestureRecognizer> pan_;
  const Touch start_;
  Touch current_;
  bool touching_ = false;
  bool panning_ = false;
};

}  // namespace talov7::ui
