#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "talov7/platform/clock.hpp"
#include "talov7/platform/geometry.hpp"
#include "talov7/platform/queue.hpp"
#include "talov7/view/painter.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// A turn (radians, clockwise) and a magnification about a layer's centre.
struct Transform {
  double angle = 0;
  double scale = 1;

  static constexpr Transform rotation(double radians) { return {radians, 1}; }
  static constexpr Transform scaling(double factor) { return {0, factor}; }

  bool operator==(const Transform&) const = default;
};

/// Runs `changes` at once. The frames, transforms and alphas that it sets are their new values from then on,
/// also for hit testing, but the screen shows them gliding there over the duration. `completion` runs on
/// the main loop when that time is over.
void animate(Duration duration, const Task& changes, Task completion = {});

/// A rectangle with a look, in a tree of others. It is drawn but takes no touches; a `View` does.
///
/// Layers and views are made with `std::make_shared`, are owned by their parent, and belong to the main
/// thread. Lengths are points.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  explicit Layer(Rect frame = {});
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  virtual ~Layer();

  /// Place and size in the parent's coordinates. Under a transform it reads as the box around the
  /// transformed layer, but is still set as if there were none. Negative sizes extend left and up.
  Rect frame() const;
  void setFrame(Rect frame);

  /// Moves the frame's top-left corner.
  void setOrigin(Point origin);

  Point center() const { return pose_.box.center(); }
  void setCenter(Point center);

  /// The layer's own coordinates. A new size keeps the centre; a new origin scrolls the contents.
  Rect bounds() const { return {scroll_.x, scroll_.y, pose_.box.width, pose_.box.height}; }
  void setBounds(Rect bounds);

  Transform transform() const { return pose_.transform; }
  void setTransform(Transform transform);

  double alpha() const { return pose_.alpha; }
  void setAlpha(double alpha);

  bool hidden() const { return hidden_; }
  virtual void setHidden(bool hidden);

  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color) { change(backgroundColor_, color); }

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { change(cornerRadius_, radius); }

  /// The border lies inside the bounds and over the children.
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { change(borderWidth_, width); }
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color) { change(borderColor_, color); }

  /// Cast by all that the layer and its children draw.
  const Shadow& shadow() const { return shadow_; }
  void setShadow(const Shadow& shadow) { change(shadow_, shadow); }

  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { change(clipsToBounds_, clips); }

  /// How far the layer is shown shifted when the device is fully tilted (`screen::setTilt`).
  Point tiltShift() const { return tiltShift_; }
  void setTiltShift(Point shift) { change(tiltShift_, shift); }

  bool isAnimating() const;
  void removeAllAnimations();

  /// Null at the root.
  Layer* superlayer() const { return parent_; }

  /// Layers and views alike, from back to front.
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return children_; }

  /// Puts the layer in front of the other children, taking it from its old parent. Null, this layer and
  /// its ancestors are refused.
  void addSublayer(const std::shared_ptr<Layer>& layer);

  /// The same, with `index` children behind it.
  void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);

  /// Destroys the layer if its parent was its last owner, though never during a pointer event that it takes
  /// part in.
  void removeFromSuperlayer();

  /// True for the layer itself, too.
  bool isDescendantOf(const Layer& ancestor) const;

  /// Between this layer's coordinates and another's; null stands for the screen. A rectangle becomes the box
  /// around its corners.
  Point convertTo(Point point, const Layer* other) const;
  Point convertFrom(Point point, const Layer* other) const;
  Rect convertTo(Rect rect, const Layer* other) const;

  /// Asks for the screen to be drawn again. Every setter does so by itself.
  void setNeedsDisplay();

  /// Draws the layer and its children untransformed, with its top-left corner at the painter's origin.
  void render(Painter& painter);

 protected:
  /// Draws the layer's own content, over its background and under its children. During an animation
  /// `bounds` is the size shown at the moment. It must not change the tree.
  virtual void draw(Painter& /*painter*/, Rect /*bounds*/) {}

  /// Where `draw` paints, for the shadow's sake.
  virtual Rect drawnRect(Rect bounds) const { return bounds; }

  virtual void boundsChanged(Rect /*oldBounds*/) {}
  virtual void movedToParent() {}

  /// Whether this is the root of a tree that the screen shows.
  virtual bool isOnScreen() const { return false; }

  /// Writes a property that shows.
  template <typename T>
  void change(T& property, const T& value) {
    if (property == value) return;
    property = value;
    setNeedsDisplay();
  }

 private:
  /// All that can be animated.
  struct Pose {
    Rect box;
    Transform transform;
    double alpha = 1;

    bool operator==(const Pose&) const = default;
  };

  struct Animation {
    Pose from;
    Clock::TimePoint start;
    Duration duration;
  };

  void setPose(const Pose& pose);
  Pose poseAt(Clock::TimePoint time) const;
  Pose shownPose() const;
  Point toParent(Point point, const Pose& pose) const;
  Rect toParent(Rect rect, const Pose& pose) const;
  Rect extent(const Pose& pose) const;
  void renderInParent(Painter& painter);
  void renderContents(Painter& painter, const Pose& pose);

  Layer* parent_ = nullptr;
  std::vector<std::shared_ptr<Layer>> children_;
  Pose pose_;
  std::optional<Animation> animation_;
  Point scroll_;
  Point tiltShift_;
  Color backgroundColor_;
  Color borderColor_ = colors::black;
  Shadow shadow_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  bool hidden_ = false;
  bool clipsToBounds_ = false;
};

/// An owning pointer to a layer or view, as its own class; null inside its constructor and destructor.
template <typename T>
std::shared_ptr<T> share(T* layer) {
  return layer ? std::static_pointer_cast<T>(layer->weak_from_this().lock()) : nullptr;
}

/// Fills and strokes an outline, which may reach beyond the layer's bounds.
class ShapeLayer : public Layer {
 public:
  using Layer::Layer;

  const Outline& outline() const { return outline_; }
  void setOutline(const Outline& outline) { change(outline_, outline); }

  /// Both colours are clear at first.
  const Color& fillColor() const { return fillColor_; }
  void setFillColor(const Color& color) { change(fillColor_, color); }
  const Color& strokeColor() const { return strokeColor_; }
  void setStrokeColor(const Color& color) { change(strokeColor_, color); }

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { change(lineWidth_, width); }

 protected:
  void draw(Painter& painter, Rect bounds) override;
  Rect drawnRect(Rect bounds) const override;

 private:
  Outline outline_;
  Color fillColor_;
  Color strokeColor_;
  double lineWidth_ = 1;
};

/// Fills its bounds with a linear gradient.
class GradientLayer : public Layer {
 public:
  using Layer::Layer;

  const std::vector<GradientStop>& stops() const { return stops_; }
  void setStops(const std::vector<GradientStop>& stops) { change(stops_, stops); }

  /// As fractions of the bounds; from the top to the bottom at first.
  Point startPoint() const { return startPoint_; }
  void setStartPoint(Point point) { change(startPoint_, point); }
  Point endPoint() const { return endPoint_; }
  void setEndPoint(Point point) { change(endPoint_, point); }

 protected:
  void draw(Painter& painter, Rect bounds) override;

 private:
  std::vector<GradientStop> stops_;
  Point startPoint_{0.5, 0};
  Point endPoint_{0.5, 1};
};

}  // namespace talov7::ui
#pragma GCC visibility pop
