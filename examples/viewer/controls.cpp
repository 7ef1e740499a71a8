/*
 * Draws the viewer's own buttons on top of `Button`: one with an icon, a switch and a palette
 * swatch. Each keeps its fixed looks in the constructor and derives what depends on its state in
 * `layoutSubviews`, which runs after every change of state. Icons and gradients are painted in
 * `draw`.
 */
#include "controls.hpp"

#include <talov7/support/palette.hpp>

namespace viewer {

IconButton::IconButton(Icon icon, std::optional<Text> caption, Task action, const ui::Color& ink)
    : icon_(icon), ink_(ink) {
  setCornerRadius(kCornerRadius - 2);
  setFillColor(ui::Color::gray(0.5, 0.25), ui::ControlState::highlighted);
  setFillColor(kAccent, ui::ControlState::selected);
  setFillColor(ui::colors::clear, ui::ControlState::disabled);
  setAction(ui::ControlEvent::touchUpInside, std::move(action));
  if (!caption) return;
  caption_ = addLabel(*this, {}, ui::Font::system(12), ink, ui::TextAlignment::center);
  setText(*caption_, *caption);
}

ui::Color IconButton::inkNow() const {
  // Tested first, so a button that is both disabled and selected is faint rather than white.
  if (!enabled()) return ink_.withAlpha(0.3);
  return state() == ui::ControlState::selected ? ui::colors::white : ink_;
}

// A button is laid out after each change of its state.
void IconButton::layoutSubviews() {
  Button::layoutSubviews();
  // The icon's ink depends on the state too, but it is painted in `draw`, so a new layout alone
  // would leave the old colour.
  setNeedsDisplay();
  if (!caption_) return;
  // In a button 56 high the caption spans 35 to 51 and the icon is centred at 19; without a
  // caption the icon sits in the middle.
  caption_->setFrame({0, bounds().center().y + 7, bounds().width, 16});
  caption_->setTextColor(inkNow());
}

void IconButton::draw(ui::Painter& painter, Rect bounds) {
  Button::draw(painter, bounds);
  drawIcon(painter, icon_, {bounds.center().x, bounds.center().y - (caption_ ? 9 : 0)}, inkNow());
}

Switch::Switch() {
  setCornerRadius(kSize.height / 2);
  knob_->setBackgroundColor(ui::colors::white);
  addSublayer(knob_);
}

void Switch::layoutSubviews() {
  constexpr double kRim = 3;
  constexpr double kKnob = kSize.height - 2 * kRim;
  Button::layoutSubviews();
  setBackgroundColor(selected() ? kAccent : lightAndDark(0xC6CAD1, 0x4A4E57));
  knob_->setCornerRadius(kKnob / 2);
  // The knob rests 3 from the left edge when off, and 3 from the right edge when selected.
  knob_->setFrame({selected() ? kSize.width - kRim - kKnob : kRim, kRim, kKnob, kKnob});
}

Swatch::Swatch(TQPseudoMode mode) {
  // 255 is 17 times 15, so with 256 entries the last of the 18 stops falls exactly on 1. A stride
  // that does not divide 255 would miss the palette's top colour.
  constexpr std::size_t kStride = 15;
  const Palette& palette = paletteOfMode(mode);
  for (std::size_t level = 0; level < kPaletteEntries; level += kStride) {
    const std::int32_t* rgb = &palette[3 * level];
    stops_.push_back({level / 255.0, ui::Color::rgb(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0)});
  }
  setCornerRadius(kCornerRadius - 1);
  setBorderWidth(2);
}

void Swatch::layoutSubviews() {
  Button::layoutSubviews();
  // The border keeps its width and only turns clear, so selecting a swatch does not shift its
  // content.
  setBorderColor(selected() ? kAccent : ui::colors::clear);
}

void Swatch::draw(ui::Painter& painter, Rect bounds) {
  const Rect chip = bounds.inset(4, 4);
  const ui::Outline outline = ui::Outline::rect(chip, 5);
  // Runs upwards, with the palette's lowest level at the bottom.
  painter.fillGradient(outline, stops_, {chip.x, chip.maxY()}, chip.origin());
  painter.stroke(outline, ui::Color::gray(0.5, 0.4), 1);
}

}  // namespace viewer
