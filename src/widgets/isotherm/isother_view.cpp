// The isotherm slider's parts, ranges and layout.

#include "talov7/widgets/isotherm/isother_view.hpp"

#include <algorithm>
#include <vector>

#include "platform/text.hpp"
#include "talov7/support/palette.hpp"

namespace talov7 {
namespace {

constexpr double kBarWidth = 15;
constexpr double kBarRightMargin = 31;
constexpr double kBarEndMargin = 30;
constexpr double kWindowBorder = 2;
constexpr auto kGlide = std::chrono::milliseconds(300);

constexpr Size kRangeLabelSize{60, 24};
constexpr double kRangeLabelFontSize = 14;
constexpr double kRangeLabelPadding = 20;
constexpr Size kRangeTextLimit{100, 100};

constexpr double kHandleFontSize = 11;
constexpr double kHandlePadding = 2;
constexpr double kHandleGap = 3;

/// From the window's edge outwards to a handle's centre, so that the two never cover each other.
constexpr double kHandleOffset = 10;

constexpr Size kLockButtonSize{40, 46};
constexpr double kLockButtonRise = 30;

/// The hottest colour first, without the palette's two outermost entries.
std::vector<ui::GradientStop> gradientOf(TQPseudoMode mode) {
  constexpr std::size_t kHottest = kPaletteEntries - 2;
  constexpr float kStep = 1.0F / 255;
  const Palette& palette = paletteOfMode(mode);
  std::vector<ui::GradientStop> stops(kHottest);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    // An entry takes three numbers. The first stop reads entry kHottest and the last, with i =
    // kHottest - 1, reads entry 1, so entry 0 and the topmost one are left out.
    const std::int32_t* rgb = &palette[3 * (kHottest - i)];
    stops[i] = {static_cast<float>(i) * kStep,
                ui::Color::rgb(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0)};
  }
  return stops;
}

/// Shows the text in a handle's label and returns the size of the handle around it.
Size fitHandleLabel(ui::Label& label, std::string text) {
  label.setText(std::move(text));
  // Measured once the new text is in place. A text of 30 by 14 gives a handle of 34 by 18, with
  // the label 2 in from its corner.
  const Size size = label.sizeThatFits({});
  label.setFrame({kHandlePadding, kHandlePadding, size.width, size.height});
  return {size.width + 2 * kHandlePadding, size.height + 2 * kHandlePadding};
}

}  // namespace

TQIsotherView::TQIsotherView(TQPseudoMode pseudoMode) : pseudoMode_(pseudoMode) {
  addSubview(sliderView_);
  sliderView_->addSublayer(gradientLayer_);
  sliderView_->addSubview(moveSliderView_);
  moveSliderView_->addSublayer(moveGradientLayer_);
  moveSliderView_->setBorderColor(ui::colors::white);
  moveSliderView_->setBorderWidth(kWindowBorder);
  // The window's gradient is as high as the whole bar, so without clipping it would cover the bar
  // beyond the picked range.
  moveSliderView_->setClipsToBounds(true);

  setUpRangeLabel(maxTempLabel_);
  setUpRangeLabel(minTempLabel_);
  setLabelHighlighted(false);
  setUpHandle(selectMaxTempView_, selectMaxTempLabel_);
  setUpHandle(selectMinTempView_, selectMinTempLabel_);

  addSubview(lockAllButton_);
  // The button belongs to this view, so its action holds a link; a shared pointer would keep the
  // view alive through its own button.
  lockAllButton_->setAction(ui::ControlEvent::touchUpInside, [self = anchor_.link()] {
    if (TQIsotherView* view = self.get()) view->actionForAllLock();
  });
  layoutSliderView();
}

void TQIsotherView::setUpRangeLabel(const std::shared_ptr<ui::Label>& label) {
  constexpr ui::Color kRim = ui::colors::white.withAlpha(0.3);
  label->setFont(ui::Font::system(kRangeLabelFontSize));
  label->setTextAlignment(ui::TextAlignment::center);
  label->setCornerRadius(1);
  label->setBorderWidth(1);
  label->setBorderColor(kRim);
  label->setUserInteractionEnabled(true);
  label->addGestureRecognizer(std::make_shared<ui::TapRecognizer>([self = anchor_.link()](auto&) {
    if (const TQIsotherView* view = self.get()) view->actionForTapChangeTemp();
  }));
  addSubview(label);
}

void TQIsotherView::setUpHandle(const std::shared_ptr<TQTouchView>& handle,
                                const std::shared_ptr<ui::Label>& label) {
  label->setFont(ui::Font::system(kHandleFontSize));
  label->setTextColor(ui::colors::white);
  label->setUserInteractionEnabled(true);
  handle->addSubview(label);
  handle->setBackgroundColor(ui::colors::red);
  handle->setCanvasView(this);
  // The recognizer belongs to the handle, so it captures a plain pointer; a shared one would make
  // the handle own itself. The slider is looked up at each pan, as it may be gone.
  handle->addGestureRecognizer(
      std::make_shared<ui::PanRecognizer>([own = handle.get()](ui::PanRecognizer& pan) {
        if (TQIsotherView* view = own->canvasView()) view->actionForPan(pan, *own);
      }));
  addSubview(handle);
}

void TQIsotherView::setMaxTemp(double temperature) {
  maxTemp_ = temperature;
  // A pick of 0 counts as not made yet and takes the scale's end. Other picks are left alone until
  // a layout normalises them.
  if (controlMaxTemp_ == 0) controlMaxTemp_ = temperature;
}

void TQIsotherView::setMinTemp(double temperature) {
  minTemp_ = temperature;
  if (controlMinTemp_ == 0) controlMinTemp_ = temperature;
}

void TQIsotherView::setControlMaxTemp(double temperature) {
  controlMaxTemp_ = temperature;
  reportStatus();
}

void TQIsotherView::setControlMinTemp(double temperature) {
  controlMinTemp_ = temperature;
  reportStatus();
}

void TQIsotherView::setHidden(bool hidden) {
  View::setHidden(hidden);
  // Follows the base call, since the report reads hidden().
  reportStatus();
}

void TQIsotherView::reportStatus() {
  // The copy stays valid even if the host replaces statusChanged_ during the call.
  if (const StatusChanged report = statusChanged_) {
    report(!hidden(), static_cast<float>(controlMinTemp_), static_cast<float>(controlMaxTemp_));
  }
}

void TQIsotherView::updateMode(TQPseudoMode mode) {
  if (std::exchange(pseudoMode_, mode) == mode) return;
  moveGradientLayer_->setStops(gradientOf(mode));
  layoutWindow({});
}

void TQIsotherView::setLabelHighlighted(bool highlighted) {
  constexpr ui::Color kShade = ui::colors::black.withAlpha(0.6);
  for (ui::Label* label : {maxTempLabel_.get(), minTempLabel_.get()}) {
    label->setTextColor(highlighted ? ui::colors::black : ui::colors::white);
    label->setBackgroundColor(highlighted ? ui::colors::white : kShade);
  }
}

void TQIsotherView::layoutSubviews() {
  View::layoutSubviews();
  layoutSliderView();
}

void TQIsotherView::layoutSliderView() {
  const auto self = ui::share(this);  // The host may drop the view when it hears of the range.
  const Size size = bounds().size();
  // In a view 100 by 300 the bar starts at x = 54 and is 240 high. A view lower than 60 gets a bar
  // of height 0 instead of a negative one.
  sliderView_->setFrame({size.width - kBarRightMargin - kBarWidth, kBarEndMargin, kBarWidth,
                         std::max(0.0, size.height - 2 * kBarEndMargin)});
  // The bar keeps the whiteHot colours whatever the mode; the window alone shows the chosen one.
  gradientLayer_->setStops(gradientOf(TQPseudoMode::whiteHot));
  gradientLayer_->setFrame(sliderView_->bounds());
  moveGradientLayer_->setStops(gradientOf(pseudoMode_));
  // This and the labels read the bar's frame, so they come after it is set.
  layoutWindow({});
  updateLabelsLayout();
}

void TQIsotherView::updateTempLayouts() {
  layoutWindow(kGlide);
}

void TQIsotherView::layoutWindow(Duration glide) {
  const auto self = ui::share(this);
  // These two calls may correct the picks, so they come before the handles' texts are made from
  // them.
  const double top = caculateIsotherViewMinY();
  const double bottom = caculateIsotherViewMaxY();
  const Rect bar = sliderView_->frame();
  // `middle` counts from the bar's top while the handles lie in this view, hence bar.y. With the
  // bar at (54, 30), a 34 by 18 handle with a middle of 50 lands at (17, 71).
  const auto besideBar = [&](Size handle, double middle) {
    return Rect{bar.x - kHandleGap - handle.width, bar.y + middle - handle.height / 2, handle.width,
                handle.height};
  };
  // The labels do not glide: on the way they would be too narrow for their new texts.
  const Size maxHandle = fitHandleLabel(*selectMaxTempLabel_, textOf(controlMaxTemp_));
  const Size minHandle = fitHandleLabel(*selectMinTempLabel_, textOf(controlMinTemp_));
  ui::animate(glide, [&] {
    // The window shows that slice of a gradient as high as the bar which lies behind it.
    moveGradientLayer_->setFrame({0, -top, bar.width, bar.height});
    // The gradient counts from the window, so its -top cancels this top: with the window at 60 and
    // the gradient at -60, the colours line up with the bar.
    moveSliderView_->setFrame({0, top, bar.width, bottom - top});
    // The handles sit outside the window's two ends, so even when both picks are equal their
    // centres are 20 apart.
    selectMaxTempView_->setFrame(besideBar(maxHandle, top - kHandleOffset));
    selectMinTempView_->setFrame(besideBar(minHandle, bottom + kHandleOffset));
  });
}

double TQIsotherView::caculateIsotherViewMinY() {
  // A locked end sits at the bar's end, whatever has been picked.
  if (isLockMaxTemp_) return 0;
  normalisePickedRange();
  return barPositionOf(controlMaxTemp_);
}

double TQIsotherView::caculateIsotherViewMaxY() {
  if (isLockMinTemp_) return sliderView_->bounds().height;
  normalisePickedRange();
  return barPositionOf(controlMinTemp_);
}

// Writes just what is out of order, so a layout with valid picks reports nothing from here. The
// order of the steps matters: on a scale of 0 to 50 with picks of 60 and 80, the maximum drops to
// 50, is pushed up to 60 by the minimum, and the last step brings both to 50.
void TQIsotherView::normalisePickedRange() {
  if (controlMaxTemp_ > maxTemp_) setControlMaxTemp(maxTemp_);
  if (controlMinTemp_ < minTemp_) setControlMinTemp(minTemp_);
  if (controlMinTemp_ > controlMaxTemp_) setControlMaxTemp(controlMinTemp_);
  if (controlMaxTemp_ > maxTemp_ && controlMinTemp_ > maxTemp_) {
    setControlMaxTemp(maxTemp_);
    setControlMinTemp(maxTemp_);
  }
}

double TQIsotherView::barPositionOf(double temperature) const {
  // An empty scale divides by 1 instead of 0, which puts a pick equal to maxTemp_ at the top.
  const double range = maxTemp_ - minTemp_;
  // Counts from the bar's top, where the maximum is: on a bar 200 high for 0 to 50, a temperature
  // of 40 lies at 200 * 10 / 50 = 40.
  return sliderView_->bounds().height * (maxTemp_ - temperature) / (range != 0 ? range : 1);
}

void TQIsotherView::updateLabelsLayout() {
  maxTempLabel_->setText(textOf(maxTemp_));
  minTempLabel_->setText(textOf(minTemp_));
  const double textWidth =
      ui::measureText(maxTempLabel_->text(), maxTempLabel_->font(), {kRangeTextLimit}).width;
  // Centres a box 20 wider than the upper text on the bar: with the bar at x = 54 and a text 40
  // wide, 54 - (40 + 20 - 15) / 2 = 31.5. The lower label shares this left edge.
  const double left = sliderView_->frame().x - (textWidth + kRangeLabelPadding - kBarWidth) / 2;
  const double height = bounds().height;
  maxTempLabel_->setFrame({left, 0, kRangeLabelSize.width, kRangeLabelSize.height});
  minTempLabel_->setFrame(
      {left, height - kRangeLabelSize.height, kRangeLabelSize.width, kRangeLabelSize.height});

  lockAllButton_->setImage(isLockAll_ ? lockImage_ : unlockImage_);
  lockAllButton_->setFrame({0, height / 2 - kLockButtonRise, kLockButtonSize.width, kLockButtonSize.height});
}

std::string TQIsotherView::textOf(double temperature) const {
  return formatText("%.1f%s", temperature, tempUnit_.c_str());
}

}  // namespace talov7
