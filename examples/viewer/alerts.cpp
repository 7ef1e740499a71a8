/*
 * Builds the viewer's alerts on `PZSimpleAlertView`. `tell`, `confirm` and `editQuantity` each
 * make an alert and hand it to `show`, which recolours it, puts it up and runs the given task only
 * when the last button is pressed. Each list of buttons must therefore end with the one that
 * agrees. `editQuantity` also places a `Stepper` in the alert and reads its value on agreement.
 */
#include "alerts.hpp"

#include <algorithm>

#include <talov7/widgets/alert/simple_alert_view.hpp>

#include "controls.hpp"

namespace viewer {
namespace {

constexpr Text kOk{"OK", "确定"};
constexpr Text kCancel{"Cancel", "取消"};

/// An alert is a white card with black text; this gives it the viewer's colours, which follow the theme.
void restyle(PZSimpleAlertView& alert) {
  alert.setEnableBlurEffects(false);
  alert.setSeparatorColor(kHairline);
  alert.textLabel()->setTextColor(kInk);
  alert.detailTextLabel()->setTextColor(kFaintInk);
  for (const auto& button : alert.buttons()) {
    button->setFont(ui::Font::system(15));
    button->setTitleColor(button == alert.buttons().back() ? kAccent : kFaintInk);
  }
}

/// The last button is the one that agrees.
void show(const std::shared_ptr<PZSimpleAlertView>& alert, Task agreed) {
  alert->setCompletionBlock([agreed = std::move(agreed)](KWAlertView& answered, std::int64_t index) {
    // With Cancel and OK, index 1 gives 1 + 1 == 2 and picks the task, while index 0 picks
    // nothing. The single button of `tell` gives 0 + 1 == 1, so it agrees. The task is copied
    // before `dismiss` and runs after it, when it may put up an alert of its own.
    const Task next = index + 1 == std::ssize(answered.buttons()) ? agreed : nullptr;
    answered.dismiss();
    if (next) next();
  });
  restyle(*alert);
  alert->show();
  alert->backgroundView().setBackgroundColor(lightAndDark(0xFFFFFF, 0x2A2D34));
}

class Stepper : public ui::View {
 public:
  Stepper(const std::string& title, Quantity quantity)
      : View({0, 0, 280, 104}), quantity_(std::move(quantity)) {
    addLabel(*this, {0, 10, 280, 24}, ui::Font::boldSystem(16), kInk, ui::TextAlignment::center)
        ->setText(title);
    add<IconButton>(*this, {16, 48, 44, 44}, Icon::minus, std::nullopt, [this] { step(-1); });
    add<IconButton>(*this, {220, 48, 44, 44}, Icon::plus, std::nullopt, [this] { step(1); });
    // Moves nothing, but clamps the starting value and writes the label, which its member
    // initializer has made before this body runs.
    step(0);
  }

  double value() const { return quantity_.value; }
  // Only the sign counts: a negative delta is one step up, a positive one a step down, however
  // large.
  void scrollWheel(Point delta) override { step((delta.y < 0) - (delta.y > 0)); }

 private:
  void step(int steps) {
    // In a range of 0 to 5 with a step of 0.5, 4.8 goes up to 5, not 5.3, and from there down to
    // 4.5. `least` must not exceed `most`, as `std::clamp` demands.
    quantity_.value = std::clamp(quantity_.value + steps * quantity_.step, quantity_.least, quantity_.most);
    number_->setText(decimalText(quantity_.value) + quantity_.unit);
  }

  Quantity quantity_;
  const std::shared_ptr<ui::Label> number_ =
      addLabel(*this, {64, 48, 152, 44}, ui::Font::system(28), kInk, ui::TextAlignment::center);
};

}  // namespace

void tell(const std::string& title, const std::string& message, Task acknowledged) {
  show(std::make_shared<PZSimpleAlertView>(title, message, std::vector{kOk.localized()}),
       std::move(acknowledged));
}

void confirm(Text title, Text message, Text verb, Task action) {
  show(std::make_shared<PZSimpleAlertView>(title.localized(), message.localized(),
                                           std::vector{kCancel.localized(), verb.localized()}),
       std::move(action));
}

void editQuantity(const std::string& title, const Quantity& quantity, std::function<void(double)> store) {
  const auto stepper = std::make_shared<Stepper>(title, quantity);
  const auto alert =
      std::make_shared<PZSimpleAlertView>("", "", std::vector{kCancel.localized(), kOk.localized()});
  alert->setCustomView(stepper);
  // The task shares ownership of the stepper, so the value can still be read once the alert is
  // dismissed.
  show(alert, [stepper, store = std::move(store)] { store(stepper->value()); });
}

}  // namespace viewer
