#pragma once

// The controls that the toolkit leaves to its host. All are buttons: `touchUpInside` reports a click.

#include <talov7/support/codes.hpp>
#include <talov7/view/button.hpp>

#include "icons.hpp"

namespace viewer {

/// An icon, above a caption if it has one. While selected it is filled with the accent colour.
class IconButton : public ui::Button {
 public:
  IconButton(Icon icon, std::optional<Text> caption, Task action, const ui::Color& ink = kInk);

 protected:
  void layoutSubviews() override;
  void draw(ui::Painter& painter, Rect bounds) override;

 private:
  ui::Color inkNow() const;

  const Icon icon_;
  const ui::Color ink_;
  std::shared_ptr<ui::Label> caption_;
};

/// On while selected.
class Switch : public ui::Button {
 public:
  static constexpr Size kSize{44, 26};
  static constexpr Duration kGlide = 150ms;

  Switch();

 protected:
  void layoutSubviews() override;

 private:
  const std::shared_ptr<ui::Layer> knob_ = std::make_shared<ui::Layer>();
};

/// Shows a palette's colours, in a ring while selected.
class Swatch : public ui::Button {
 public:
  explicit Swatch(TQPseudoMode mode);

 protected:
  void layoutSubviews() override;
  void draw(ui::Painter& painter, Rect bounds) override;

 private:
  std::vector<ui::GradientStop> stops_;
};

}  // namespace viewer
