#include "talov7/view/button.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace talov7::ui {
namespace {

constexpr double kImageGap = 6;
constexpr double kTitlePadding = 6;
constexpr double kDimmedAlpha = 0.45;

}  // namespace

Button::Button(Rect frame) : View(frame) {
  imageView_->setContentMode(ImageView::ContentMode::center);
  label_->setTextAlignment(TextAlignment::center);
  addSubview(imageView_);
  addSubview(label_);
}

template <typename T>
const T* Button::valueFor(const std::map<ControlState, T>& values, ControlState state) const {
  const bool overSelected = selected_ && state != ControlState::normal;
  for (const ControlState key :
       {state, overSelected ? ControlState::selected : state, ControlState::normal}) {
    if (const auto found = values.find(key); found != values.end()) return &found->second;
  }
  return nullptr;
}

std::string Button::title(ControlState state) const {
  const std::string* title = valueFor(titles_, state);
  return title != nullptr ? *title : std::string();
}

void Button::setTitle(std::string title, ControlState state) {
  titles_[state] = std::move(title);
  showState();
}

Color Button::titleColor(ControlState state) const {
  const Color* color = valueFor(titleColors_, state);
  return color != nullptr ? *color : colors::text;
}

void Button::setTitleColor(const Color& color, ControlState state) {
  titleColors_[state] = color;
  showState();
}

std::optional<Image> Button::image(ControlState state) const {
  const Image* image = valueFor(images_, state);
  return image != nullptr ? std::optional(*image) : std::nullopt;
}

void Button::setImage(std::optional<Image> image, ControlState state) {
  images_.erase(state);
  if (image) images_.emplace(state, std::move(*image));
  showState();
}

void Button::setFillColor(const Color& color, ControlState state) {
  fillColors_[state] = color;
  setNeedsDisplay();
}

void Button::setFont(Font font) {
  label_->setFont(std::move(font));
  setNeedsLayout();
}

void Button::setEnabled(bool enabled) {
  if (std::exchange(enabled_, enabled) != enabled) showState();
}

void Button::setSelected(bool selected) {
  if (std::exchange(selected_, selected) != selected) showState();
}

void Button::setPressed(bool pressed) {
  if (std::exchange(pressed_, pressed) != pressed) showState();
}

ControlState Button::state() const {
  if (!enabled_) return ControlState::disabled;
  if (pressed_) return ControlState::highlighted;
  return selected_ ? ControlState::selected : ControlState::normal;
}

void Button::showState() {
  const ControlState now = state();
  const bool dims = now == ControlState::highlighted || now == ControlState::disabled;
  label_->setText(title(now));
  label_->setTextColor(titleColor(now));
  label_->setAlpha(dims && !titleColors_.contains(now) ? kDimmedAlpha : 1);
  imageView_->setImage(image(now));
  imageView_->setAlpha(dims && !images_.contains(now) ? kDimmedAlpha : 1);
  setNeedsLayout();
}

void Button::setAction(ControlEvent event, Task action, const void* owner) {
  std::erase_if(actions_, [&](const Action& old) { return old.event == event && old.owner == owner; });
  if (action) actions_.push_back({event, owner, std::move(action)});
}

void Button::send(ControlEvent event) {
  if (!enabled_) return;
  for (const Action& action : std::vector(actions_)) {
    if (action.event == event) action.run();
  }
}

Size Button::sizeThatFits(Size /*limit*/) const {
  const Size icon = imageView_->sizeThatFits({});
  const Size text = label_->sizeThatFits({});
  if (text.width == 0) return icon;
  return {icon.width + (icon.width > 0 ? kImageGap : 0) + text.width,
          std::max(icon.height, text.height + 2 * kTitlePadding)};
}

void Button::layoutSubviews() {
  const Rect area = bounds();
  const double width = std::min(Button::sizeThatFits({}).width, area.width);
  const double iconWidth = std::min(imageView_->sizeThatFits({}).width, width);
  const double left = area.x + std::floor((area.width - width) / 2);
  const Rect content{left, area.y, width, area.height};
  imageView_->setFrame({left, area.y, iconWidth, area.height});
  label_->setFrame(Insets{0, iconWidth > 0 ? iconWidth + kImageGap : 0, 0, 0}.within(content));
  View::layoutSubviews();
}

void Button::draw(Painter& painter, Rect bounds) {
  if (const Color* fill = valueFor(fillColors_, state())) {
    painter.fill(Outline::rect(bounds, cornerRadius()), *fill);
  }
}

void Button::touchesBegan(const Touch& /*touch*/) {
  setPressed(true);
  send(ControlEvent::touchDown);
}

void Button::touchesMoved(const Touch& touch) {
  setPressed(pointInside(touch.location(this)));
}

void Button::touchesEnded(const Touch& /*touch*/) {
  const bool inside = pressed_;
  setPressed(false);
  if (inside) send(ControlEvent::touchUpInside);
}

void Button::touchesCancelled(const Touch& /*touch*/) {
  setPressed(false);
}

}  // namespace talov7::ui
