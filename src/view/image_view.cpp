#include "talov7/view/image_view.hpp"

#include <algorithm>
#include <utility>

#include "view/rects.hpp"

namespace talov7::ui {

ImageView::ImageView(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
}

void ImageView::setImage(std::optional<Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size /*limit*/) const {
  return image_ ? image_->size() : Size{};
}

void ImageView::draw(Painter& painter, Rect bounds) {
  if (!image_) return;
  if (contentMode_ == ContentMode::stretch) return painter.drawImage(*image_, bounds);
  const Size size = image_->size();
  double factor = std::min(bounds.width / size.width, bounds.height / size.height);
  if (contentMode_ == ContentMode::center) factor = std::min(factor, 1.0);
  painter.drawImage(*image_, centeredAt(bounds.center(), {size.width * factor, size.height * factor}));
}

}  // namespace talov7::ui
