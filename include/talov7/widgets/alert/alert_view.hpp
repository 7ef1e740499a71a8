#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "talov7/view/anchor.hpp"
#include "talov7/view/button.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A rounded white card with any content above a row of buttons. A tap on a button is reported and leaves
/// the alert on the screen until `dismiss`. Main thread.
class KWAlertView : public ui::View {
 public:
  using Buttons = std::vector<std::shared_ptr<ui::Button>>;
  using Customization = std::function<void(KWAlertView& alert)>;
  using Completion = std::function<void(KWAlertView& alert, std::int64_t buttonIndex)>;

  /// The index of a button that is not among the alert's.
  static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

  /// Makes an alert, lets `customization` (which may be empty) adjust it, and shows it.
  static std::shared_ptr<KWAlertView> showAlertWithCustomView(std::shared_ptr<ui::View> customView,
                                                              Buttons buttons,
                                                              const Customization& customization,
                                                              Completion completion);

  /// The same with a `PZSimpleAlertView`.
  static std::shared_ptr<KWAlertView> showAlertWithTitle(std::string title, std::string message,
                                                         const Customization& customization,
                                                         Completion completion,
                                                         const std::vector<std::string>& buttonTitles);

  /// Hides or shows the dimming window, which all alerts share, with the alerts in it.
  static void setModalBackgroundViewHidden(bool hidden);

  /// Frosted glass with rounded corners.
  static std::shared_ptr<ui::View> blurViewWithRect(Rect rect, double cornerRadius);

  explicit KWAlertView(std::shared_ptr<ui::View> customView = nullptr);

  /// Builds nothing yet, so a `containerView` can still be set.
  explicit KWAlertView(Rect frame) : View(frame) {}

  /// The content, which keeps its own size. Setting it or the buttons builds the alert anew.
  const std::shared_ptr<ui::View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<ui::View> view);

  /// From left to right; null ones are left out.
  const Buttons& buttons() const { return buttons_; }
  void setButtons(Buttons buttons);

  const Completion& completionBlock() const { return completionBlock_; }
  void setCompletionBlock(Completion completion) { completionBlock_ = std::move(completion); }

  /// Whether the buttons take the size of their slots.
  bool autoresizingButtons() const { return autoresizingButtons_; }
  void setAutoresizingButtons(bool resizes);

  /// The height of the button row in points; below 1 it returns to 45.
  double bottomHeight() const { return bottomHeight_; }
  void setBottomHeight(double height);

  /// How many points the card sits below the middle of the superview.
  double offsetY() const { return offsetY_; }
  void setOffsetY(double offset);

  /// These two take effect at the next build.
  bool separatorHidden() const { return separatorHidden_; }
  void setSeparatorHidden(bool hidden) { separatorHidden_ = hidden; }
  const ui::Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const ui::Color& color) { separatorColor_ = color; }

  /// Whether `show` frosts the card, and lets it drift with the device's tilt.
  bool enableBlurEffects() const { return enableBlurEffects_; }
  void setEnableBlurEffects(bool enable) { enableBlurEffects_ = enable; }
  bool enableMotionEffects() const { return enableMotionEffects_; }
  void setEnableMotionEffects(bool enable) { enableMotionEffects_ = enable; }

  /// The card: null before the first build, which makes it the alert itself unless the host has set a view
  /// of its own. One that has no superview is shown inside the alert.
  ui::View* containerView();
  void setContainerView(const std::shared_ptr<ui::View>& view);

  /// The card, built first if need be.
  ui::View& backgroundView();

  /// The line above the buttons, then those between them.
  const std::vector<std::shared_ptr<ui::View>>& separatorViews() const { return separatorViews_; }

  /// A new line in the separator colour.
  std::shared_ptr<ui::View> separatorView() const;

  /// Puts content, buttons and separators on the card and lays it out.
  virtual void buildUI();

  /// Pops up over the dimmed screen, which keeps the alert alive and takes all other touches.
  void show();

  /// Pops up in the middle of the view, with no dimming, blur or motion.
  void showInView(ui::View& view);

  /// Also hides the dimming window; other alerts in it come back with the next `show`.
  void dismiss();

  /// Reports the button to the completion block, as a tap on it does.
  void onClick(const ui::Button& button);

  /// Lets the card drift up to 10 points with the device's tilt.
  void applyMotionEffects();

  bool pointInside(Point point) const override;

 protected:
  /// The least room between the card and the sides of the screen, both together.
  static constexpr double kScreenMargins = 20;

  void layoutSubviews() override;
  void superviewChanged() override { setNeedsLayout(); }

 private:
  static constexpr double kStandardBottomHeight = 45;

  ui::View& card() { return ownCard_ ? *ownCard_ : *this; }
  void layoutButtonRow(Size cardSize, double margin);
  bool holdsCard() const;
  void present(const Customization& customization, Completion completion);

  bool autoresizingButtons_ = true;
  bool separatorHidden_ = false;
  bool enableBlurEffects_ = true;
  bool enableMotionEffects_ = true;
  bool hasCard_ = false;
  double bottomHeight_ = kStandardBottomHeight;
  ui::Color separatorColor_ = ui::colors::gray;
  Buttons buttons_;
  std::shared_ptr<ui::View> customView_;
  Completion completionBlock_;
  double offsetY_ = 0;
  std::shared_ptr<ui::View> ownCard_;  ///< The host's card; null while the alert is the card.
  std::shared_ptr<ui::View> blurView_;
  std::vector<std::shared_ptr<ui::View>> separatorViews_;
  ui::Anchor<KWAlertView> anchor_{this};
};

}  // namespace talov7
#pragma GCC visibility pop
