#include "talov7/view/label.hpp"

#include <utility>

namespace talov7::ui {

Label::Label(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
  setStyledText({std::move(text), styled_.font, styled_.color});
}

void Label::setFont(Font font) {
  setStyledText({styled_.text, std::move(font), styled_.color});
}

void Label::setStyledText(const StyledText& text) {
  if (text.text != styled_.text || text.font != styled_.font) typeset_.reset();
  change(styled_, text);
}

Size Label::sizeThatFits(Size limit) const {
  const bool wraps = numberOfLines_ != 1 && limit.width > 0;
  return measureText(styled_.text, styled_.font,
                     {{wraps ? limit.width : kUnlimited, kUnlimited}, numberOfLines_});
}

void Label::draw(Painter& painter, Rect bounds) {
  // Set for the final size, so that an animation does not break the lines anew for every frame.
  const TextBox box{this->bounds().size(), numberOfLines_, alignment_};
  if (!(box.size.width > 0 && box.size.height > 0)) return;
  if (!typeset_ || box != typesetBox_) {
    typeset_ = typeset(styled_.text, styled_.font, box);
    typesetBox_ = box;
    pixels_.reset();
  }
  painter.drawText(*typeset_, {bounds.x, bounds.center().y - typeset_->size.height / 2}, styled_.color,
                   &pixels_);
}

Rect Label::drawnRect(Rect bounds) const {
  // The first line shows even in a label that is lower than it.
  return bounds.height < 2 * styled_.font.size ? bounds.inset(0, -styled_.font.size / 2) : bounds;
}

}  // namespace talov7::ui
