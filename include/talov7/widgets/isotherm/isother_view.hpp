#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "talov7/support/codes.hpp"
#include "talov7/view/anchor.hpp"
#include "talov7/view/button.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

class TQIsotherView;

/// A handle of the isotherm slider. It takes touches up to 20 points outside itself. Main thread.
class TQTouchView : public ui::View {
 public:
  using View::View;

  /// The slider that it reports its touches to; not owned.
  TQIsotherView* canvasView() const { return canvasView_.get(); }
  void setCanvasView(TQIsotherView* view);

  View* hitTest(Point point) override;
  void touchesBegan(const ui::Touch& touch) override;
  void touchesMoved(const ui::Touch& touch) override;
  void touchesEnded(const ui::Touch& touch) override;
  void touchesCancelled(const ui::Touch& touch) override;

 private:
  ui::Link<TQIsotherView> canvasView_;
};

/// The isotherm slider: a grey bar for the picture's full temperature range, the hottest at the top, and in
/// it a window in the palette's colours that the user sets with two handles. It only reports the picked
/// range; the host applies it, for instance with the client's `setMinTemp` and `setMaxTemp`. Temperatures are
/// in any unit that the host likes. Main thread.
class TQIsotherView : public ui::View {
 public:
  using StatusChanged = std::function<void(bool visible, float pickedMin, float pickedMax)>;

  explicit TQIsotherView(TQPseudoMode pseudoMode = TQPseudoMode::whiteHot);

  // The ranges. New values show after `updateTempLayouts` and `updateLabelsLayout`, or the next layout.

  /// The full range. Each setter also gives its value to a picked end that is unset, which 0.0 means.
  double maxTemp() const { return maxTemp_; }
  double minTemp() const { return minTemp_; }
  void setMaxTemp(double temperature);
  void setMinTemp(double temperature);

  /// The picked range. Each write is reported, and the next layout brings it into the full range.
  double controlMaxTemp() const { return controlMaxTemp_; }
  double controlMinTemp() const { return controlMinTemp_; }
  void setControlMaxTemp(double temperature);
  void setControlMinTemp(double temperature);

  /// The picked range when the latest drag began.
  float moveMaxTemp() const { return moveMaxTemp_; }
  float moveMinTemp() const { return moveMinTemp_; }
  void setMoveMaxTemp(float temperature) { moveMaxTemp_ = temperature; }
  void setMoveMinTemp(float temperature) { moveMinTemp_ = temperature; }

  /// Follows every number shown.
  const std::string& tempUnit() const { return tempUnit_; }
  void setTempUnit(std::string unit) { tempUnit_ = std::move(unit); }

  /// Lets the window and the handles glide to the picked range.
  void updateTempLayouts();

  /// Shows the full range and the lock button's image.
  void updateLabelsLayout();

  /// Places and colours everything at once.
  void layoutSliderView();

  // The locks. The setters only store; the lock button also resets the picked range to the full one.

  /// Whether the window's top, or its bottom, stays at the bar's end whatever is picked.
  bool isLockMaxTemp() const { return isLockMaxTemp_; }
  bool isLockMinTemp() const { return isLockMinTemp_; }
  void setIsLockMaxTemp(bool locked) { isLockMaxTemp_ = locked; }
  void setIsLockMinTemp(bool locked) { isLockMinTemp_ = locked; }

  bool isLockAll() const { return isLockAll_; }
  void setIsLockAll(bool locked) { isLockAll_ = locked; }

  /// What the lock button does: toggles all three locks and hides or shows the handles.
  void actionForAllLock();

  bool hideLockButton() const { return lockAllButton_->hidden(); }
  void setHideLockButton(bool hide) { lockAllButton_->setHidden(hide); }

  /// The lock button's look with `isLockAll` and without. It has none of its own.
  const std::optional<Image>& lockImage() const { return lockImage_; }
  const std::optional<Image>& unlockImage() const { return unlockImage_; }
  void setLockImage(std::optional<Image> image) { lockImage_ = std::move(image); }
  void setUnlockImage(std::optional<Image> image) { unlockImage_ = std::move(image); }

  // The look

  /// The window's palette.
  TQPseudoMode currentMode() const { return pseudoMode_; }
  void updateMode(TQPseudoMode mode);

  /// Shows the range labels black on white, as while the host edits the range.
  void setLabelHighlighted(bool highlighted);

  void setHidden(bool hidden) override;
  void showViews() { setHidden(false); }
  void hideViews() { setHidden(true); }

  /// These two are free for the host; `tu` is -1 at first.
  std::int32_t tu() const { return tu_; }
  void setTu(std::int32_t tu) { tu_ = tu; }
  const std::optional<Image>& chooseTempImage() const { return chooseTempImage_; }
  void setChooseTempImage(std::optional<Image> image) { chooseTempImage_ = std::move(image); }

  // The callbacks

  /// Called after every write of the picked range and of `hidden`, and after the lock button. A drag past
  /// the bar's end is reported as it is and then again within the full range.
  const StatusChanged& statusChanged() const { return statusChanged_; }
  void setStatusChanged(StatusChanged callback) { statusChanged_ = std::move(callback); }

  /// Called when a range label is tapped, except with `isLockAll`.
  const Task& tapChangeTemp() const { return tapChangeTemp_; }
  void setTapChangeTemp(Task callback) { tapChangeTemp_ = std::move(callback); }

  // The parts, for a host that restyles them.

  const std::shared_ptr<ui::View>& sliderView() const { return sliderView_; }
  const std::shared_ptr<ui::GradientLayer>& gradientLayer() const { return gradientLayer_; }
  const std::shared_ptr<ui::View>& moveSliderView() const { return moveSliderView_; }
  const std::shared_ptr<ui::GradientLayer>& moveGradientLayer() const { return moveGradientLayer_; }
  const std::shared_ptr<ui::Label>& maxTempLabel() const { return maxTempLabel_; }
  const std::shared_ptr<ui::Label>& minTempLabel() const { return minTempLabel_; }
  const std::shared_ptr<ui::Button>& lockAllButton() const { return lockAllButton_; }
  const std::shared_ptr<TQTouchView>& selectMaxTempView() const { return selectMaxTempView_; }
  const std::shared_ptr<TQTouchView>& selectMinTempView() const { return selectMinTempView_; }
  const std::shared_ptr<ui::Label>& selectMaxTempLabel() const { return selectMaxTempLabel_; }
  const std::shared_ptr<ui::Label>& selectMinTempLabel() const { return selectMinTempLabel_; }

  // A handle's touches.

  void touchesBeganWithView(const ui::Touch& touch, const TQTouchView& handle);
  void touchesMovedWithView(const ui::Touch& touch, const TQTouchView& handle);
  void touchesEndedWithView(const ui::Touch& touch, const TQTouchView& handle);
  void touchesCancelledWithView(const ui::Touch& touch, const TQTouchView& handle);

 protected:
  void layoutSubviews() override;

 private:
  friend class TQTouchView;

  void setUpRangeLabel(const std::shared_ptr<ui::Label>& label);
  void setUpHandle(const std::shared_ptr<TQTouchView>& handle, const std::shared_ptr<ui::Label>& label);
  std::string textOf(double temperature) const;
  void reportStatus();

  void normalisePickedRange();
  double barPositionOf(double temperature) const;
  double caculateIsotherViewMinY();
  double caculateIsotherViewMaxY();
  void layoutWindow(Duration glide);

  void actionForPan(ui::PanRecognizer& pan, const TQTouchView& handle);
  void moveSelectTempViewWithView(const TQTouchView& handle);
  void actionForTapChangeTemp() const;

  bool isLockMaxTemp_ = false;
  bool isLockMinTemp_ = false;
  bool isLockAll_ = false;
  std::int32_t tu_ = -1;
  float moveMaxTemp_ = 0;
  float moveMinTemp_ = 0;
  std::optional<Image> lockImage_;
  std::optional<Image> unlockImage_;
  std::optional<Image> chooseTempImage_;
  std::string tempUnit_;
  TQPseudoMode pseudoMode_;
  StatusChanged statusChanged_;
  Task tapChangeTemp_;
  const std::shared_ptr<ui::View> sliderView_ = std::make_shared<ui::View>();
  const std::shared_ptr<ui::GradientLayer> gradientLayer_ = std::make_shared<ui::GradientLayer>();
  const std::shared_ptr<ui::GradientLayer> moveGradientLayer_ = std::make_shared<ui::GradientLayer>();
  const std::shared_ptr<ui::View> moveSliderView_ = std::make_shared<ui::View>();
  const std::shared_ptr<ui::Label> maxTempLabel_ = std::make_shared<ui::Label>();
  const std::shared_ptr<ui::Label> minTempLabel_ = std::make_shared<ui::Label>();
  const std::shared_ptr<ui::Button> lockAllButton_ = std::make_shared<ui::Button>();
  const std::shared_ptr<TQTouchView> selectMaxTempView_ = std::make_shared<TQTouchView>();
  const std::shared_ptr<TQTouchView> selectMinTempView_ = std::make_shared<TQTouchView>();
  const std::shared_ptr<ui::Label> selectMaxTempLabel_ = std::make_shared<ui::Label>();
  const std::shared_ptr<ui::Label> selectMinTempLabel_ = std::make_shared<ui::Label>();
  double maxTemp_ = 0;
  double minTemp_ = 0;
  double controlMinTemp_ = 0;
  double controlMaxTemp_ = 0;
  Point startPoint_;  ///< Of the drag, in the superview's coordinates, like the next.
  Point endPoint_;
  ui::Anchor<TQIsotherView> anchor_{this};
};

}  // namespace talov7
#pragma GCC visibility pop
