/*
 * Puts a chainable front on one TQCanvasView, which does the drawing and keeps the items. The view
 * comes into being at the first call that needs it. Shape kind, mode, marker dots and callbacks
 * are stored here and handed to the view in one statement. Methods that return the canvas need it
 * to be owned by a shared_ptr, as create() arranges.
 */
#include "talov7/widgets/canvas/canvas.hpp"

#include <utility>

namespace talov7 {

std::shared_ptr<TQCanvas> TQCanvas::create() {
  return std::shared_ptr<TQCanvas>(new TQCanvas);
}

const std::shared_ptr<TQCanvasView>& TQCanvas::canvasView() {
  if (!canvasView_) canvasView_ = std::make_shared<TQCanvasView>();
  return canvasView_;
}

std::shared_ptr<TQCanvas> TQCanvas::setConfiger(std::shared_ptr<TQCanvasConfig> config) {
  config_ = std::move(config);
  TQCanvasView& view = *canvasView();
  view.setConfiger(config_);
  // Reads the sizes back from the view, not from config_, which may be null: the view puts a
  // default config in place of a null one. The origin stays as it was.
  view.setFrame({view.frame().x, view.frame().y, static_cast<double>(view.configer()->contentWidth),
                 static_cast<double>(view.configer()->contentHeight)});
  return shared_from_this();
}

std::shared_ptr<TQCanvas> TQCanvas::switchShapeType(TQCanvasShapeType kind) {
  // Taken before the call, because dropping a preview runs the user's callback, which may release
  // the last other reference to this canvas.
  auto self = shared_from_this();
  canvasView()->setShapeType(shapeType_ = kind);
  return self;
}

std::shared_ptr<TQCanvas> TQCanvas::switchDrawType(TQCanvasDrawType mode) {
  auto self = shared_from_this();
  canvasView()->setDrawType(drawType_ = mode);
  return self;
}

std::shared_ptr<TQCanvas> TQCanvas::addSuperview(ui::View& superview) {
  superview.insertSubviewAtBack(canvasView());
  return shared_from_this();
}

std::vector<std::shared_ptr<TQCanvasItemBase>> TQCanvas::items() {
  std::vector<std::shared_ptr<TQCanvasItemBase>> all;
  // A shape still being drawn is missing here, as the view lists it once it is finished.
  for (const auto& [kind, views] : canvasView()->items()) {
    for (const auto& view : views) all.push_back(view->item());
  }
  return all;
}

std::shared_ptr<TQCanvasItemBase> TQCanvas::addShaper(Point start, Point end, TQCanvasShapeType kind) {
  const std::shared_ptr<TQCanvasView> view = canvasView();
  view->setShapeType(kind);
  auto item = view->moveToDrawShape(start, end, true);
  // With no kind chosen, later pans and taps draw nothing until a kind is set again.
  view->setShapeType(TQCanvasShapeType::none);
  return item;
}

void TQCanvas::clearAllViews() {
  canvasView()->clearAllViews();
}

std::optional<std::int64_t> TQCanvas::itemsCount() {
  // This is the limit per kind, 1 in single mode, and not how many items exist.
  return canvasView()->shaperCount();
}

void TQCanvas::setItemsCount(std::optional<std::int64_t> count) {
  canvasView()->setShaperCount(count);
}

void TQCanvas::setMaxTempItemDot(Dot dot) {
  canvasView()->setMaxTempItemDot(maxTempItemDot_ = std::move(dot));
}

void TQCanvas::setMinTempItemDot(Dot dot) {
  canvasView()->setMinTempItemDot(minTempItemDot_ = std::move(dot));
}

void TQCanvas::setCenterTempItemDot(Dot dot) {
  canvasView()->setCenterTempItemDot(centerTempItemDot_ = std::move(dot));
}

void TQCanvas::setHighlightTempItemDot(Dot dot) {
  canvasView()->setHighlightTempItemDot(highlightTempItemDot_ = std::move(dot));
}

void TQCanvas::setTargetTempItemDot(Dot dot) {
  canvasView()->setTargetTempItemDot(targetTempItemDot_ = std::move(dot));
}

void TQCanvas::setCanvasChanged(TQCanvasView::CanvasChanged callback) {
  canvasView()->setCanvasChanged(canvasChanged_ = std::move(callback));
}

void TQCanvas::setDidSelectItem(TQCanvasView::DidSelectItem callback) {
  canvasView()->setDidSelectItem(didSelectItem_ = std::move(callback));
}

}  // namespace talov7
