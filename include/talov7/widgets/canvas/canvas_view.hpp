#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "talov7/widgets/canvas/result_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The measurement overlay: a transparent view over the camera image on which the user draws items. It puts
/// its result tables into its superview, directly above itself. Hosts work it through `TQCanvas`. Main
/// thread; callbacks are made at once.
class TQCanvasView : public ui::View, public TQCanvasTempResultViewDelegate {
 public:
  using ItemViews = std::vector<std::shared_ptr<TQCanvasShaperView>>;
  using Dot = std::shared_ptr<TQCanvasItemDot>;
  using CanvasChanged = std::function<void(bool drawing)>;
  using DidSelectItem = std::function<void(const std::shared_ptr<TQCanvasItemBase>&)>;

  TQCanvasView();
  ~TQCanvasView() override;

  /// Read whenever an item is made and the tables are laid out. Null stands for the defaults.
  const std::shared_ptr<TQCanvasConfig>& configer() const { return configer_; }
  void setConfiger(std::shared_ptr<TQCanvasConfig> configer);

  /// The kind that the user draws, at first rectangles, and the only one whose items take touches. A change
  /// drops an item that is still being drawn.
  TQCanvasShapeType shapeType() const { return shapeType_; }
  void setShapeType(TQCanvasShapeType kind);

  /// A change removes all items and sets the kind to `none`; a change to `multiple` also removes the maximum,
  /// minimum and centre markers. `single` sets the kind to `none` even when it is no change.
  TQCanvasDrawType drawType() const { return drawType_; }
  void setDrawType(TQCanvasDrawType mode);

  /// How many items of each kind are kept before a new one replaces the oldest: 3 unless set, at most 15. In
  /// the mode `single` any count reads, and is stored, as 1.
  std::optional<std::int64_t> shaperCount() const;
  void setShaperCount(std::optional<std::int64_t> count);

  /// The item views of each kind, oldest first.
  const std::map<TQCanvasShapeType, ItemViews>& items() const { return items_; }

  /// Whether an item is being drawn or dragged. The tables keep their layout meanwhile.
  bool isDrawing() const { return isDrawing_; }

  /// Starts or redraws the new item (a dot at `end`) and, with `needSaveView`, finishes it. Null for the kind
  /// `none`. A line or rectangle of 2 image pixels or less is then discarded, and comes back with index -1.
  std::shared_ptr<TQCanvasItemBase> moveToDrawShape(Point start, Point end, bool needSaveView);

  /// Keeps a new item's point 10 points from the left and top edges and 1 from the others.
  void correctPoint(Point& point) const;

  /// Gives the item the configuration's look and sizes.
  void setDefaultItemParam(TQCanvasItemBase& item) const;

  /// Remove one item (its index becomes -1), those of a kind, and all of them.
  void clearShapeView(TQCanvasShaperView& view);
  void clearViewsByShapeType(TQCanvasShapeType kind);
  void clearAllViews();

  /// Marker dots, drawn as the host has styled them and outside all lists and tables; null removes one. The
  /// user can drag them, and draws nothing near them, unless they have `disableGesture`.
  const Dot& maxTempItemDot() const { return maxMarker_.dot; }
  void setMaxTempItemDot(Dot dot) { showMarker(maxMarker_, std::move(dot)); }
  const Dot& minTempItemDot() const { return minMarker_.dot; }
  void setMinTempItemDot(Dot dot) { showMarker(minMarker_, std::move(dot)); }
  const Dot& centerTempItemDot() const { return centerMarker_.dot; }
  void setCenterTempItemDot(Dot dot) { showMarker(centerMarker_, std::move(dot)); }
  const Dot& highlightTempItemDot() const { return highlightMarker_.dot; }
  void setHighlightTempItemDot(Dot dot) { showMarker(highlightMarker_, std::move(dot)); }
  const Dot& targetTempItemDot() const { return targetMarker_.dot; }
  void setTargetTempItemDot(Dot dot) { showMarker(targetMarker_, std::move(dot)); }

  /// The target marker's view, or null.
  const std::shared_ptr<TQCanvasShaperView>& out_targetTempItemDotView() const { return targetMarker_.view; }

  /// Removes the maximum, minimum and centre markers.
  void clearSimpleShapeViews();

  /// Shows the tables of the dots, lines, rectangles and circles side by side, each with items, starting a
  /// row below where the next would reach past the superview's edge. It runs by itself whenever an item's
  /// results change.
  void layoutResultViews();

  /// Null until the first layout.
  const std::shared_ptr<TQTempResultContainerView>& tempResultContainerView() const { return container_; }
  const std::shared_ptr<TQCanvasTempResultView>& tempResultDotView() const { return tables_[0]; }
  const std::shared_ptr<TQCanvasTempResultView>& tempResultLineView() const { return tables_[1]; }
  const std::shared_ptr<TQCanvasTempResultView>& tempResultRectView() const { return tables_[2]; }
  const std::shared_ptr<TQCanvasTempResultView>& tempResultCircleView() const { return tables_[3]; }

  /// Each table's width in points.
  double tempResultViewWidth() const { return tempResultViewWidth_; }

  /// Called with true at every step while an item is drawn or dragged, and with false when that is over. A
  /// new item that is discarded as too small ends without the call; `isDrawing` always tells.
  const CanvasChanged& canvasChanged() const { return canvasChanged_; }
  void setCanvasChanged(CanvasChanged callback) { canvasChanged_ = std::move(callback); }

  /// Called with the item of a table row as soon as a finger lands on it.
  const DidSelectItem& didSelectItem() const { return didSelectItem_; }
  void setDidSelectItem(DidSelectItem callback) { didSelectItem_ = std::move(callback); }
  void didSelectItem(const std::shared_ptr<TQCanvasItemBase>& item) override;

  /// Fills the superview. It runs by itself on `KWDeviceOrientationDidChangeNotification`.
  void orientationChanged();

 private:
  struct Marker {
    Dot dot;
    std::shared_ptr<TQCanvasShaperView> view;
  };

  void actionForPan(const ui::PanRecognizer& pan);
  void actionForTap(const ui::TapRecognizer& tap);
  std::shared_ptr<TQCanvasShaperView> addShaperView();
  void placeItem(TQCanvasShaperView& view, TQCanvasItemBase& item, Point start, Point end) const;
  void saveShaperView(const std::shared_ptr<TQCanvasShaperView>& view);
  void dropPreview();
  void drawingChanged(bool drawing);
  ItemViews viewsOf(TQCanvasShapeType kind) const;
  void showMarker(Marker& marker, Dot dot);
  void makeTables();

  std::shared_ptr<TQCanvasConfig> configer_ = std::make_shared<TQCanvasConfig>();
  TQCanvasShapeType shapeType_ = TQCanvasShapeType::rect;
  TQCanvasDrawType drawType_ = TQCanvasDrawType::single;
  std::optional<std::int64_t> shaperCount_;
  std::uint64_t maxItemCount_ = 1;
  std::map<TQCanvasShapeType, ItemViews> items_;
  std::shared_ptr<TQCanvasShaperView> currentShaperView_;
  std::optional<Point> moveStartPoint_;  ///< Of the running drag, unless its item has been dropped.
  bool isDrawing_ = false;
  Marker maxMarker_;
  Marker minMarker_;
  Marker centerMarker_;
  Marker highlightMarker_;
  Marker targetMarker_;
  CanvasChanged canvasChanged_;
  DidSelectItem didSelectItem_;
  const double tempResultViewWidth_;
  std::shared_ptr<TQTempResultContainerView> container_;
  std::array<std::shared_ptr<TQCanvasTempResultView>, 4> tables_;
  notifications::Subscription orientationChanges_;
  ui::Anchor<TQCanvasView> anchor_{this};
};

}  // namespace talov7
#pragma GCC visibility pop
