#pragma once

#include "talov7/view/image_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Shows the camera picture and holds the overlay as its subview. It takes no touches itself. Of what lies in
/// the container of the result tables, only tables, isotherm sliders and views of a host's class named
/// `KWIsotherTempPickerView` take them, and only while fully opaque; all others reach the overlay beneath.
/// Main thread.
class TQSubChainView : public ui::ImageView {
 public:
  using ImageView::ImageView;

  ui::View* hitTest(Point point) override;

  /// Offers a touch, given in this view's coordinates, to the frontmost subview of `view` that contains it.
  /// `view` takes it if that one declines or `view` is not fully opaque; null when no subview is there.
  ui::View* pointTransferToSubView(ui::View& view, Point point) const;

 private:
  ui::View* hitTestInContainer(ui::View& child, Point point) const;
};

}  // namespace talov7
#pragma GCC visibility pop
