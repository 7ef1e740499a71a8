#pragma once

#include <optional>
#include <string>

#include "talov7/view/text.hpp"
#include "talov7/view/view.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// Shows a text, centred vertically and cut with an ellipsis where it does not fit. At first it has one
/// left-aligned line and takes no touches.
class Label : public View {
 public:
  explicit Label(Rect frame = {});

  const std::string& text() const { return styled_.text; }
  void setText(std::string text);

  const Font& font() const { return styled_.font; }
  void setFont(Font font);

  const Color& textColor() const { return styled_.color; }
  void setTextColor(const Color& color) { change(styled_.color, color); }

  /// Text, font and colour at once.
  const StyledText& styledText() const { return styled_; }
  void setStyledText(const StyledText& text);

  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { change(alignment_, alignment); }

  /// 0 for as many as fit.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int count) { change(numberOfLines_, count); }

  /// A single line wants its whole length. Several wrap at the limit's width, unless that is 0.
  Size sizeThatFits(Size limit) const override;

 protected:
  void draw(Painter& painter, Rect bounds) override;
  Rect drawnRect(Rect bounds) const override;

 private:
  StyledText styled_{{}, {}, colors::text};
  TextAlignment alignment_ = TextAlignment::left;
  int numberOfLines_ = 1;
  std::optional<Typeset> typeset_;
  TextBox typesetBox_;
  std::shared_ptr<Painter::TextPixels> pixels_;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
