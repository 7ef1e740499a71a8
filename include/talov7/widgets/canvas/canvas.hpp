#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "talov7/widgets/canvas/canvas_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The host's handle on the measurement overlay; `TQCanvasView` describes what each setting does. Main
/// thread.
///
///     auto canvas = TQCanvas::create()
///                       ->setConfiger(config)
///                       ->switchShapeType(TQCanvasShapeType::rect)
///                       ->addSuperview(*picture);
class TQCanvas : public std::enable_shared_from_this<TQCanvas> {
 public:
  using Dot = TQCanvasView::Dot;

  static std::shared_ptr<TQCanvas> create();

  TQCanvas(const TQCanvas&) = delete;
  TQCanvas& operator=(const TQCanvas&) = delete;

  /// Hands the configuration to the overlay and gives that its content size.
  std::shared_ptr<TQCanvas> setConfiger(std::shared_ptr<TQCanvasConfig> config);

  /// Choose the kind that the user draws and the draw mode. The mode resets the kind, so switch it first.
  std::shared_ptr<TQCanvas> switchShapeType(TQCanvasShapeType kind);
  std::shared_ptr<TQCanvas> switchDrawType(TQCanvasDrawType mode);

  /// Puts the overlay into the view, usually a `TQSubChainView`, behind its other subviews.
  std::shared_ptr<TQCanvas> addSuperview(ui::View& superview);

  /// The configuration set last, or null.
  const std::shared_ptr<TQCanvasConfig>& config() const { return config_; }

  /// The overlay, made on first use.
  const std::shared_ptr<TQCanvasView>& canvasView();

  /// What the host chose last, which the overlay may have left since. These setters only remember a value.
  TQCanvasShapeType currentShapeType() const { return shapeType_; }
  void setShapeType(TQCanvasShapeType kind) { shapeType_ = kind; }
  TQCanvasDrawType currentDrawType() const { return drawType_; }
  void setDrawType(TQCanvasDrawType mode) { drawType_ = mode; }

  /// All items, kind by kind and oldest first.
  std::vector<std::shared_ptr<TQCanvasItemBase>> items();

  /// Adds an item as if the user had drawn it; a dot goes to `end`. Null for the kind `none`, and of index -1
  /// when it was too small to keep. Afterwards the user draws nothing until `switchShapeType`.
  std::shared_ptr<TQCanvasItemBase> addShaper(Point start, Point end, TQCanvasShapeType kind);

  /// Removes all items; the marker dots stay.
  void clearAllViews();

  /// How many items of each kind the mode `multiple` keeps. Set it after switching to that mode.
  std::optional<std::int64_t> itemsCount();
  void setItemsCount(std::optional<std::int64_t> count);

  /// The marker dots set last; null removes one.
  const Dot& maxTempItemDot() const { return maxTempItemDot_; }
  void setMaxTempItemDot(Dot dot);
  const Dot& minTempItemDot() const { return minTempItemDot_; }
  void setMinTempItemDot(Dot dot);
  const Dot& centerTempItemDot() const { return centerTempItemDot_; }
  void setCenterTempItemDot(Dot dot);
  const Dot& highlightTempItemDot() const { return highlightTempItemDot_; }
  void setHighlightTempItemDot(Dot dot);
  const Dot& targetTempItemDot() const { return targetTempItemDot_; }
  void setTargetTempItemDot(Dot dot);

  /// Called with true while the user draws or drags an item, and with false when that is over.
  const TQCanvasView::CanvasChanged& canvasChanged() const { return canvasChanged_; }
  void setCanvasChanged(TQCanvasView::CanvasChanged callback);

  /// Called with the item of a tapped table row.
  const TQCanvasView::DidSelectItem& didSelectItem() const { return didSelectItem_; }
  void setDidSelectItem(TQCanvasView::DidSelectItem callback);

 private:
  TQCanvas() = default;

  std::shared_ptr<TQCanvasConfig> config_;
  std::shared_ptr<TQCanvasView> canvasView_;
  TQCanvasShapeType shapeType_ = TQCanvasShapeType::none;
  TQCanvasDrawType drawType_ = TQCanvasDrawType::single;
  Dot maxTempItemDot_;
  Dot minTempItemDot_;
  Dot centerTempItemDot_;
  Dot highlightTempItemDot_;
  Dot targetTempItemDot_;
  TQCanvasView::CanvasChanged canvasChanged_;
  TQCanvasView::DidSelectItem didSelectItem_;
};

}  // namespace talov7
#pragma GCC visibility pop
