#pragma once

#include <optional>

#include "talov7/view/view.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// Shows an image. At first it stretches it over its bounds and takes no touches.
class ImageView : public View {
 public:
  enum class ContentMode {
    stretch,
    fit,     ///< As large as fits, in its own proportions.
    center,  ///< At its own size, unless that is too large.
  };

  explicit ImageView(Rect frame = {});

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image);

  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { change(contentMode_, mode); }

  /// The image's size.
  Size sizeThatFits(Size limit) const override;

 protected:
  void draw(Painter& painter, Rect bounds) override;

 private:
  std::optional<Image> image_;
  ContentMode contentMode_ = ContentMode::stretch;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
