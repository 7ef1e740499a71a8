#pragma once

#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "talov7/view/gesture.hpp"
#include "talov7/view/layer.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// Distances inwards from the edges of a rectangle.
struct Insets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;

  /// What is left of the rectangle, never of a negative size.
  Rect within(Rect rect) const;

  bool operator==(const Insets&) const = default;
};

/// A layer that lays out its children and takes touches. Main thread.
class View : public Layer {
 public:
  using Layer::Layer;
  ~View() override;

  /// Null at the root.
  View* superview() const;

  /// The views among the children, from back to front.
  std::vector<std::shared_ptr<View>> subviews() const;

  /// Each takes the view from its old superview, or moves it within this one.
  void addSubview(const std::shared_ptr<View>& view) { addSublayer(view); }
  void insertSubviewAtBack(const std::shared_ptr<View>& view) { insertSublayer(view, 0); }
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling);

  void removeFromSuperview() { removeFromSuperlayer(); }

  /// From now on the frame is the superview's bounds less the insets.
  void pinToSuperview(Insets insets = {});

  /// Has `layoutSubviews` run before the next drawing or pointer event. A change of the bounds and joining a
  /// superview do so by themselves.
  void setNeedsLayout();

  /// Lays out this view and its descendants now, as far as they need it.
  void layoutIfNeeded();

  /// Lays out a plain view's children without a subclass: the default `layoutSubviews` calls it.
  void setLayoutHandler(std::function<void(View&)> handler);

  /// The size that the content wants within the limit; a plain view is content with its own.
  virtual Size sizeThatFits(Size limit) const;

  /// Takes that size and keeps the top-left corner.
  virtual void sizeToFit();

  /// While off, touches pass through the view and its descendants.
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

  /// The view that takes a touch at the point, given in this view's coordinates, or null. By default: none
  /// when this view is hidden, transparent, without interaction or not `pointInside`; otherwise the answer of
  /// the frontmost subview that has one; otherwise this view.
  virtual View* hitTest(Point point);
  virtual bool pointInside(Point point) const { return bounds().contains(point); }

  /// Takes the recogniser from its old view.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  /// The raw touch, sent to the view that was hit; by default each passes it on to the superview. Where a
  /// pan recogniser waits, moves within `kDragThreshold` are held back.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);

  /// The wheel over the view, in points by which content should scroll; by default passed on likewise.
  virtual void scrollWheel(Point delta);

  /// True for a view that handles taps as raw touches: its ancestors' tap recognisers leave them alone.
  virtual bool claimsTaps() const { return false; }

  /// The view and its descendants as an image of the bounds' size; nothing when that is empty.
  std::optional<Image> snapshot(double scale);

  /// State that other code keeps with the view, one object of each type, made on first use and destroyed
  /// with the view.
  template <typename T>
  T& attachment() {
    std::shared_ptr<void>& object = attachments_[typeid(T)];
    if (!object) object = std::make_shared<T>();
    return *static_cast<T*>(object.get());
  }

 protected:
  /// The place to set the children's frames.
  virtual void layoutSubviews();

  /// The superview's bounds have changed, or the view has a new superview. The default follows the pin.
  virtual void superviewChanged();

  void boundsChanged(Rect oldBounds) override;
  void movedToParent() override;

 private:
  bool layoutPass();

  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::map<std::type_index, std::shared_ptr<void>> attachments_;
  std::function<void(View&)> layoutHandler_;
  std::optional<Insets> pin_;
  bool needsLayout_ = true;
  bool layingOut_ = false;
  bool userInteractionEnabled_ = true;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
