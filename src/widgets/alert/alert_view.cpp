#include "talov7/widgets/alert/alert_view.hpp"

#include <algorithm>

#include "platform/immortal.hpp"
#include "talov7/view/screen.hpp"

namespace talov7 {
namespace {

constexpr double kCornerRadius = 7;
constexpr double kContentMargin = 5;
constexpr double kLeastCardWidth = 220;
constexpr double kSeparatorThickness = 0.5;
constexpr double kTiltShift = 10;
constexpr double kPopInScale = 1.3;
constexpr auto kPopInDuration = std::chrono::milliseconds(200);
constexpr ui::Color kDimming = ui::colors::black.withAlpha(0.4);

/// Light in both looks, like the card that it replaces, since the texts on it are black.
class FrostedGlass : public ui::View {
 public:
  using View::View;

 protected:
  void draw(ui::Painter& painter, Rect bounds) override {
    constexpr double kBlurRadius = 16;
    constexpr ui::Color kFrost = ui::colors::white.withAlpha(0.88);
    const ui::Outline pane = ui::Outline::rect(bounds);
    painter.blur(pane, kBlurRadius);
    painter.fill(pane, kFrost);
  }
};

/// Its subviews are the alerts that are shown modally, which it keeps alive.
ui::Window& dimmingWindow() {
  static const Immortal<std::shared_ptr<ui::Window>> window([] {
    auto dimming = std::make_shared<ui::Window>();
    dimming->setBackgroundColor(kDimming);
    return dimming;
  }());
  return **window;
}

}  // namespace

std::shared_ptr<KWAlertView> KWAlertView::showAlertWithCustomView(std::shared_ptr<ui::View> customView,
                                                                  Buttons buttons,
                                                                  const Customization& customization,
                                                                  Completion completion) {
  auto alert = std::make_shared<KWAlertView>(std::move(customView));
  alert->setButtons(std::move(buttons));
  alert->present(customization, std::move(completion));
  return alert;
}

void KWAlertView::present(const Customization& customization, Completion completion) {
  completionBlock_ = std::move(completion);
  if (customization) customization(*this);
  show();
}

void KWAlertView::setModalBackgroundViewHidden(bool hidden) {
  if (hidden) {
    dimmingWindow().setHidden(true);
  } else {
    dimmingWindow().show();
  }
}

std::shared_ptr<ui::View> KWAlertView::blurViewWithRect(Rect rect, double cornerRadius) {
  auto glass = std::make_shared<FrostedGlass>(rect);
  glass->setCornerRadius(cornerRadius);
  glass->setClipsToBounds(true);
  return glass;
}

KWAlertView::KWAlertView(std::shared_ptr<ui::View> customView) : customView_(std::move(customView)) {
  KWAlertView::buildUI();
}

void KWAlertView::setCustomView(std::shared_ptr<ui::View> view) {
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  buildUI();
}

void KWAlertView::setButtons(Buttons buttons) {
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_ = std::move(buttons);
  std::erase(buttons_, nullptr);
  buildUI();
}

void KWAlertView::setAutoresizingButtons(bool resizes) {
  autoresizingButtons_ = resizes;
  setNeedsLayout();
}

void KWAlertView::setBottomHeight(double height) {
  bottomHeight_ = height;
  setNeedsLayout();
}

void KWAlertView::setOffsetY(double offset) {
  offsetY_ = offset;
  setNeedsLayout();
}

ui::View* KWAlertView::containerView() {
  return hasCard_ ? &card() : nullptr;
}

void KWAlertView::setContainerView(const std::shared_ptr<ui::View>& view) {
  hasCard_ = view != nullptr;
  ownCard_ = view.get() != this ? view : nullptr;
}

ui::View& KWAlertView::backgroundView() {
  if (!hasCard_) buildUI();
  return card();
}

std::shared_ptr<ui::View> KWAlertView::separatorView() const {
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(separatorColor_);
  return line;
}

void KWAlertView::buildUI() {
  if (!std::exchange(hasCard_, true)) {
    setBackgroundColor(ui::colors::white);
    setCornerRadius(kCornerRadius);
    setBorderWidth(0);
    setBorderColor(ui::colors::gray);
  }
  if (ownCard_ && ownCard_->superview() == nullptr) addSubview(ownCard_);
  if (customView_ && customView_->superview() != &card()) card().addSubview(customView_);

  for (const auto& line : std::exchange(separatorViews_, {})) line->removeFromSuperview();
  for (const auto& button : buttons_) {
    if (button->superview() != &card()) card().addSubview(button);
    const auto report = [alert = anchor_.link(), tapped = button.get()] {
      if (alert.get() != nullptr) alert.get()->onClick(*tapped);
    };
    button->setAction(ui::ControlEvent::touchUpInside, report, this);
    if (!separatorHidden_) card().addSubview(separatorViews_.emplace_back(separatorView()));
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void KWAlertView::layoutSubviews() {
  if (superview() == nullptr) return;
  if (!(bottomHeight_ >= 1)) bottomHeight_ = kStandardBottomHeight;

  const double margin = customView_ ? kContentMargin : 0;
  const Size content = customView_ ? customView_->bounds().size() : Size{};
  const double widest = device::screen().size.width - kScreenMargins;
  const double contentHeight = content.height + 2 * margin;
  const Size size{std::max(std::min(content.width + 2 * margin, widest), kLeastCardWidth),
                  contentHeight + (buttons_.empty() ? 0 : bottomHeight_)};

  const Rect stage = superview()->bounds();
  if (holdsCard()) setFrame(stage);
  card().setFrame({stage.center().x - size.width / 2, stage.center().y - size.height / 2 + offsetY_,
                   size.width, size.height});
  layoutButtonRow(size, margin);
  if (customView_) customView_->setCenter({size.width / 2, contentHeight / 2});
}

void KWAlertView::layoutButtonRow(Size cardSize, double margin) {
  if (buttons_.empty()) return;
  const double slotWidth = cardSize.width / static_cast<double>(buttons_.size());
  Rect slot{0, cardSize.height - bottomHeight_, slotWidth, bottomHeight_};
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    slot.x = slotWidth * static_cast<double>(i);
    if (autoresizingButtons_) {
      buttons_[i]->setBounds({0, 0, slot.width - 2 * margin, slot.height - 2 * margin});
    }
    buttons_[i]->setCenter(slot.center());
    if (i >= separatorViews_.size()) continue;
    separatorViews_[i]->setFrame(i == 0 ? Rect{0, slot.y, cardSize.width, kSeparatorThickness}
                                        : Rect{slot.x, slot.y, kSeparatorThickness, slot.height});
  }
}

bool KWAlertView::holdsCard() const {
  return ownCard_ && ownCard_->superview() == this;
}

bool KWAlertView::pointInside(Point point) const {
  return holdsCard() ? ownCard_->frame().contains(point) : View::pointInside(point);
}

void KWAlertView::show() {
  setModalBackgroundViewHidden(false);
  showInView(dimmingWindow());
  if (enableBlurEffects_) {
    if (blurView_) blurView_->removeFromSuperview();
    blurView_ = blurViewWithRect(card().bounds(), card().cornerRadius());
    blurView_->pinToSuperview();
    card().setBackgroundColor(ui::colors::clear);
    card().insertSubviewAtBack(blurView_);
  }
  if (enableMotionEffects_) applyMotionEffects();
}

void KWAlertView::showInView(ui::View& view) {
  view.addSubview(ui::share(this));
  buildUI();
  card().setTransform(ui::Transform::scaling(kPopInScale));
  ui::animate(kPopInDuration, [this] { card().setTransform({}); });
}

void KWAlertView::dismiss() {
  setModalBackgroundViewHidden(true);
  removeFromSuperview();
}

void KWAlertView::onClick(const ui::Button& button) {
  const auto isTapped = [&](const auto& candidate) { return candidate.get() == &button; };
  const auto found = std::find_if(buttons_.begin(), buttons_.end(), isTapped);
  const std::int64_t index = found != buttons_.end() ? found - buttons_.begin() : kNotFound;
  // The completion usually dismisses the alert, which may have no other owner than the window.
  const auto self = ui::share(this);
  if (const Completion completion = completionBlock_) completion(*this, index);
}

void KWAlertView::applyMotionEffects() {
  card().setTiltShift({kTiltShift, kTiltShift});
}

}  // namespace talov7
