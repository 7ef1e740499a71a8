#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "talov7/view/image_view.hpp"
#include "talov7/view/label.hpp"
#include "talov7/widgets/canvas/items.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The part of an item that a drag moves.
enum class TQCanvasMoveType : std::uint64_t {
  whole = 0,
  left = 0x1,
  right = 0x2,
  top = 0x4,
  bottom = 0x8,
  topLeft = 0x10,
  topRight = 0x20,
  bottomLeft = 0x40,
  bottomRight = 0x80,
  lineEnd = 0x100,
};

/// Shows one measurement item on the overlay, which is its superview, and follows the item's changes. A drag
/// moves or resizes the item and a tap asks for its deletion. Main thread.
class TQCanvasShaperView : public ui::View {
 public:
  using KeyPaths = std::span<const std::string_view>;
  using TapBlock = std::function<void(TQCanvasShaperView&)>;

  TQCanvasShaperView();

  /// Takes the item and draws it.
  void drawShape(std::shared_ptr<TQCanvasItemBase> item);

  /// Setting it follows the new item in place of the old one, without drawing.
  const std::shared_ptr<TQCanvasItemBase>& item() const { return item_; }
  void setItem(std::shared_ptr<TQCanvasItemBase> item);

  /// Draws the item anew. That hides the markers of its extremes until the host writes those again.
  void drawWithBezierPath();

  /// The item's kind; `none` without one.
  TQCanvasShapeType currentShapeType() const;

  /// Turns the view upright for the orientation, over 0.3 s unless the item forbids that.
  void orientateView(ui::View& view, DeviceOrientation orientation) const;

  /// Replaces a dot's tick marks by four around the view, unless that has more than two subviews.
  void addArrowInPointView(ui::View& view);

  /// Takes the markers of both extremes off the overlay.
  void clearTempViews();

  /// The fields that the view follows in every item, in lines and boxes, and in dots.
  static KeyPaths commonKeyPaths();
  static KeyPaths lineKeyPaths();
  static KeyPaths dotKeyPaths();

  /// Start and stop following these fields of an item.
  void addKeyPathObserver(TQCanvasItemBase& item, KeyPaths keyPaths);
  void removeKeyPathObserver(const TQCanvasItemBase& item, KeyPaths keyPaths);

  /// The outline, a target's inner disc, and the markers of the extremes. Each is made on first use.
  const std::shared_ptr<ui::ShapeLayer>& shapeLayer() { return ensureLayer(shapeLayer_); }
  const std::shared_ptr<ui::ShapeLayer>& innerShaperLayer() { return ensureLayer(innerShaperLayer_); }
  const std::shared_ptr<ui::View>& minTempShaper() { return minMarker_.view(); }
  const std::shared_ptr<ui::View>& maxTempShaper() { return maxMarker_.view(); }

  /// The name and a dot's icon; null until they have been drawn.
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  const std::shared_ptr<ui::ImageView>& dotImageView() const { return dotImageView_; }

  /// Asks for this view's deletion: after a tap, or a drag that left a line or rectangle too small.
  const TapBlock& tapBlock() const { return tapBlock_; }
  void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }

  /// Tells that the item's results may have changed.
  const Task& itemsChanged() const { return itemsChanged_; }
  void setItemsChanged(Task block) { itemsChanged_ = std::move(block); }

  /// Called with true at every step of a drag and with false at its end.
  const std::function<void(bool)>& canvasChanged() const { return canvasChanged_; }
  void setCanvasChanged(std::function<void(bool)> block) { canvasChanged_ = std::move(block); }

  /// Whether a drag is running, and what it moves.
  bool isDrawing() const { return isDrawing_; }
  TQCanvasMoveType moveType() const { return moveType_; }

  /// The corner or end that stays put and the one that follows the finger, in the overlay. A line's drag
  /// starts from these, not from the item's points.
  Point freezePoint() const { return freezePoint_; }
  void setFreezePoint(Point point) { freezePoint_ = point; }
  Point movePoint() const { return movePoint_; }
  void setMovePoint(Point point) { movePoint_ = point; }

  const std::shared_ptr<ui::PanRecognizer>& panGesture() const { return panGesture_; }
  const std::shared_ptr<ui::TapRecognizer>& tapGesture() const { return tapGesture_; }

  /// The view takes touches while this is on and the item's `disableGesture` is off. Otherwise they go to
  /// what lies beneath it.
  void setGestureEnable(bool enable);

  /// What the two recognisers call.
  void actionForPan(ui::PanRecognizer& pan);
  void actionForTap();

  /// The point kept 1 point inside the overlay.
  Point getPointInSafeArea(Point point) const;

  /// The moved box; pushed against an edge of the overlay, it shrinks.
  Rect getRectInSafeArea(Rect rect, Point offset) const;

  /// Takes touches up to 20 points outside the bounds; a line only those near it.
  ui::View* hitTest(Point point) override;

  /// Whether the point lies within 15 points of the segment; never for one of no length.
  static bool _tq_point(Point point, Point p0, Point p1);

 private:
  /// Shows an extreme on the overlay, as a disc or as the host's own view.
  class Marker {
   public:
    const std::shared_ptr<ui::View>& view();
    void show(const TQCanvasItemDot* dot, const std::shared_ptr<ui::View>& hostView, ui::View* overlay);
    void hide();

   private:
    std::shared_ptr<ui::View> disc_;
    std::shared_ptr<ui::View> hostView_;
  };

  struct Observation {
    const TQCanvasItemBase* item;
    std::string keyPath;
    notifications::Subscription subscription;
  };

  void itemChanged(std::string_view keyPath);
  void showExtreme(bool maximum);
  void updateGestures();

  const std::shared_ptr<ui::ShapeLayer>& ensureLayer(std::shared_ptr<ui::ShapeLayer>& layer);
  void drawIcon(const TQCanvasItemDot& dot);
  void drawRing(const TQCanvasItemDot& dot);
  void drawOutline();
  void removeTickMarks();
  void placeLabel();
  void placeDotLabel(const TQCanvasItemDot& dot);
  void keepLabelInOverlay();

  Size overlaySize() const;
  void moveDot(ui::PanRecognizer& pan);
  void solveLineEdgeMove(ui::PanRecognizer& pan);
  void solveBoxEdgeMove(ui::PanRecognizer& pan);
  void grabLine(Point location);
  void grabBox(Point location);
  void moveBox(Point offset);
  void reshape(Point start, Point end);
  void endDrag();

  std::shared_ptr<TQCanvasItemBase> item_;
  std::vector<Observation> observations_;
  notifications::Subscription gestureSwitch_;
  std::shared_ptr<ui::ShapeLayer> shapeLayer_;
  std::shared_ptr<ui::ShapeLayer> innerShaperLayer_;
  Marker minMarker_;
  Marker maxMarker_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> dotImageView_;
  TapBlock tapBlock_;
  Task itemsChanged_;
  std::function<void(bool)> canvasChanged_;
  const std::shared_ptr<ui::PanRecognizer> panGesture_;
  const std::shared_ptr<ui::TapRecognizer> tapGesture_;
  TQCanvasMoveType moveType_ = TQCanvasMoveType::whole;
  Point freezePoint_;
  Point movePoint_;
  bool gestureEnable_ = true;
  bool isDrawing_ = false;
};

}  // namespace talov7
#pragma GCC visibility pop
