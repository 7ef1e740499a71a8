#pragma once

#include <talov7/widgets/canvas/canvas.hpp>
#include <talov7/widgets/canvas/sub_chain_view.hpp>

#include "measuring.hpp"

namespace viewer {

/// The live image under the measurement overlay, as large as fits.
class Picture : public ui::View {
 public:
  Picture();

  /// A frame of a new shape, as after a rotation, removes the items: they would lie over other things.
  void show(const Frame& frame);

  /// Blanks the picture and keeps the items.
  void showNothing();

  /// Renews every item's temperatures from the frame that shows.
  void measureItems();

  /// Hidden items are kept, and cannot be drawn or worked.
  void setItemsHidden(bool hidden);

  const std::optional<Frame>& shownFrame() const { return frame_; }
  TQCanvas& canvas() { return *canvas_; }

 private:
  void fitTo(const Image& image);

  std::optional<Frame> frame_;
  const std::shared_ptr<TQSubChainView> imageView_ = add<TQSubChainView>(*this, {});
  const std::shared_ptr<TQCanvas> canvas_ = TQCanvas::create();
};

}  // namespace viewer
