/*
 * Turns pans and taps into items and shows their values in tables. The gesture handlers feed
 * moveToDrawShape, which keeps one preview in currentShaperView_ and, at the last step, moves it
 * into items_, a list per kind ordered from oldest to newest. A changed list is stored first and
 * then renumbered, since new indexes lay out the tables from items_. isDrawing_ holds that layout
 * back until a drag is over. The tables live in a container beside the canvas in its superview.
 * User callbacks may run in the middle of this, so several methods hold a reference to the view
 * until they return.
 */
#include "talov7/widgets/canvas/canvas_view.hpp"

#include <algorithm>
#include <cinttypes>

#include "talov7/platform/console.hpp"
#include "talov7/support/device.hpp"
#include "widgets/canvas/callback.hpp"
#include "widgets/canvas/least_size.hpp"

namespace talov7 {
namespace {

using Kind = TQCanvasShapeType;

constexpr Kind kKinds[] = {Kind::dot, Kind::line, Kind::rect, Kind::circle};
// Entry i fills tables_[i], so this order is also the order of the tables from left to right.
constexpr Kind kTableKinds[] = {Kind::dot, Kind::line, Kind::rect, Kind::circle};

constexpr std::int64_t kDefaultItemCount = 3;
constexpr std::uint64_t kMostItems = 15;

/// How far a new item stays from the left and top edges, and from the right and bottom edges.
constexpr double kNearMargin = 10;
constexpr double kFarMargin = 1;

// Scaled once for the device in the constructor, whereas the gap and the top distance are used as
// they stand.
constexpr double kTableWidth = 110;
constexpr double kTableGap = 2;
constexpr double kTableTop = 5;

/// A negative count counts as a huge one.
std::uint64_t limited(std::int64_t count) {
  // The cast turns -1 into the largest 64-bit number, which is then cut to 15. Zero stays zero,
  // and saveShaperView still keeps one item then.
  return std::min(static_cast<std::uint64_t>(count), kMostItems);
}

std::shared_ptr<TQCanvasItemBase> makeItem(Kind kind) {
  switch (kind) {
    case Kind::dot:
      return std::make_shared<TQCanvasItemDot>();
    case Kind::line:
      return std::make_shared<TQCanvasItemLine>();
    case Kind::rect:
      return std::make_shared<TQCanvasItemRect>();
    case Kind::circle:
      return std::make_shared<TQCanvasItemCircle>();
    default:
      // With no kind chosen there is no item, and moveToDrawShape stops at the null.
      return nullptr;
  }
}

bool isTooSmallInImage(const TQCanvasItemBase& item) {
  const auto* line = dynamic_cast<const TQCanvasItemLine*>(&item);
  return line != nullptr &&
         isTooSmall(item.shapeType(), line->lineImageStartPoint(), line->lineImageEndPoint());
}

void takeOff(TQCanvasShaperView& view) {
  view.clearTempViews();
  view.removeFromSuperview();
}

/// Each new index lays out the tables, so the list must have been stored before.
void renumber(const TQCanvasView::ItemViews& views) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (const auto item = views[i]->item()) item->setIndex(static_cast<std::int64_t>(i));
  }
}

void logPan(ui::GestureState state, Point start, Point end) {
  // A cancelled pan is logged as ended, in line with actionForPan, which finishes the item in both
  // cases.
  const char* name = state == ui::GestureState::began     ? "Began"
                     : state == ui::GestureState::changed ? "Changed"
                                                          : "Ended";
  console::log("UIGestureRecognizerState%s StartPoint:{%g, %g}", name, start.x, start.y);
  console::log("UIGestureRecognizerState%s EndPoint:{%g, %g}", name, end.x, end.y);
}

}  // namespace

TQCanvasView::TQCanvasView() : tempResultViewWidth_(KWSmallScreenRadio(kTableWidth)) {
  addGestureRecognizer(std::make_shared<ui::PanRecognizer>([this](const auto& pan) { actionForPan(pan); }));
  addGestureRecognizer(std::make_shared<ui::TapRecognizer>([this](const auto& tap) { actionForTap(tap); }));
  orientationChanges_ = notifications::observe(KWDeviceOrientationDidChangeNotification,
                                               [this](const std::any&) { orientationChanged(); });
}

TQCanvasView::~TQCanvasView() {
  // The container is a subview of the superview, not of the canvas, so it would stay on screen
  // after the canvas has gone.
  if (container_) container_->removeFromSuperview();
}

void TQCanvasView::setConfiger(std::shared_ptr<TQCanvasConfig> configer) {
  // The other methods dereference configer_ without a check, so a null is replaced by a default
  // config.
  configer_ = configer ? std::move(configer) : std::make_shared<TQCanvasConfig>();
}

void TQCanvasView::orientationChanged() {
  if (superview() != nullptr) setFrame(superview()->bounds());
}

// Kind, mode and limit.

void TQCanvasView::setShapeType(Kind kind) {
  // Choosing the current kind again leaves a preview in progress alone.
  if (kind == shapeType_) return;
  shapeType_ = kind;
  for (const auto& [listKind, views] : items_) {
    // Items of the chosen kind get their gestures switched on, those of other kinds get them
    // switched off.
    for (const auto& view : views) view->setGestureEnable(listKind == kind);
  }
  console::log("setShapeType => %" PRIu64, static_cast<std::uint64_t>(kind));
  // A preview left in place would be reused by the next moveToDrawShape, which would then go on
  // with an item of the old kind.
  dropPreview();
}

void TQCanvasView::setDrawType(TQCanvasDrawType mode) {
  const auto self = ui::share(this);
  // Stands before the early return, so that asking for single mode again still resets the kind.
  if (mode == TQCanvasDrawType::single) setShapeType(Kind::none);
  if (mode == drawType_) return;
  drawType_ = mode;
  clearAllViews();
  if (mode == TQCanvasDrawType::multiple) clearSimpleShapeViews();
  setShapeType(Kind::none);
  // Needs the new drawType_, because shaperCount() depends on it: single mode gives 1, multiple
  // mode the stored count, or 3 if none was set.
  maxItemCount_ = limited(shaperCount().value_or(kDefaultItemCount));
  console::log("setDrawType => %" PRIu64, static_cast<std::uint64_t>(mode));
}

std::optional<std::int64_t> TQCanvasView::shaperCount() const {
  return drawType_ == TQCanvasDrawType::single ? 1 : shaperCount_;
}

void TQCanvasView::setShaperCount(std::optional<std::int64_t> count) {
  if (!count) return;
  // A new limit takes nothing off at once; it counts when the next item is saved. The limited
  // value is what gets stored, so in multiple mode 20 reads back as 15.
  maxItemCount_ = drawType_ == TQCanvasDrawType::single ? 1 : limited(*count);
  shaperCount_ = static_cast<std::int64_t>(maxItemCount_);
}

// Drawing a new item.

void TQCanvasView::actionForPan(const ui::PanRecognizer& pan) {
  const Point location = pan.location(this);
  if (pan.state() == ui::GestureState::began) moveStartPoint_ = location;
  // dropPreview clears the start point, so if the kind changes in the middle of a pan, the rest of
  // that pan is ignored until a new one begins.
  if (!moveStartPoint_) return;
  const Point start = *moveStartPoint_;
  const bool finished = pan.state() == ui::GestureState::ended || pan.state() == ui::GestureState::cancelled;
  logPan(pan.state(), start, location);
  moveToDrawShape(start, location, finished);
}

void TQCanvasView::actionForTap(const ui::TapRecognizer& tap) {
  // A tap has no extent, so a line or rectangle drawn from it would be too small to keep.
  if (shapeType_ == Kind::dot) moveToDrawShape(tap.location(this), tap.location(this), true);
}

std::shared_ptr<TQCanvasItemBase> TQCanvasView::moveToDrawShape(Point start, Point end, bool needSaveView) {
  // The first step of a drag makes the item; later steps go on with the preview's own item,
  // whatever shapeType_ says.
  auto item = currentShaperView_ ? currentShaperView_->item() : makeItem(shapeType_);
  if (!item) return nullptr;
  const auto self = ui::share(this);
  const auto view = currentShaperView_ ? currentShaperView_ : addShaperView();
  // Cleared before the size check below, since clearShapeView would otherwise take the view for a
  // running preview and call dropPreview.
  currentShaperView_ = needSaveView ? nullptr : view;
  isDrawing_ = !needSaveView;

  placeItem(*view, *item, start, end);
  item->setOrientation(KWDevice::kwOrientation());
  item->setDisableAnimated(true);
  setDefaultItemParam(*item);
  view->drawShape(item);

  // Judged only now, because an item made in a single call has just been given the image's size.
  if (needSaveView && isTooSmallInImage(*item)) {
    clearShapeView(*view);
    // The caller still gets the item, but its index is -1 and its view is off the canvas.
    return item;
  }
  // Saving comes before the callback, so a listener that asks for the items finds the new one
  // among them.
  if (needSaveView) saveShaperView(view);
  callIfSet(canvasChanged_, !needSaveView);
  return item;
}

std::shared_ptr<TQCanvasShaperView> TQCanvasView::addShaperView() {
  auto view = std::make_shared<TQCanvasShaperView>();
  // The handlers go through a link and check it, because a shaper view held elsewhere may outlive
  // the canvas.
  const ui::Link<TQCanvasView> link = anchor_.link();
  view->setTapBlock([link](TQCanvasShaperView& tapped) {
    if (TQCanvasView* canvas = link.get()) canvas->clearShapeView(tapped);
  });
  view->setCanvasChanged([link](bool drawing) {
    if (TQCanvasView* canvas = link.get()) canvas->drawingChanged(drawing);
  });
  view->setItemsChanged([link] {
    if (TQCanvasView* canvas = link.get()) canvas->layoutResultViews();
  });
  addSubview(view);
  return view;
}

void TQCanvasView::placeItem(TQCanvasShaperView& view, TQCanvasItemBase& item, Point start, Point end) const {
  correctPoint(start);
  correctPoint(end);
  if (auto* dot = dynamic_cast<TQCanvasItemDot*>(&item)) {
    dot->setRadius(configer_->tempPointRadius);
    dot->setPoint(end);
  } else if (auto* line = dynamic_cast<TQCanvasItemLine*>(&item)) {
    view.setFreezePoint(start);
    view.setMovePoint(end);
    line->setStartPoint(start);
    line->setEndPoint(end);
  }
}

void TQCanvasView::correctPoint(Point& point) const {
  // In a view 300 wide, x = 350 becomes 299 and x = -5 becomes 10. The near margin is applied
  // last, so it wins in a view too narrow for both.
  point = {std::max(kNearMargin, std::min(point.x, bounds().width - kFarMargin)),
           std::max(kNearMargin, std::min(point.y, bounds().height - kFarMargin))};
}

void TQCanvasView::setDefaultItemParam(TQCanvasItemBase& item) const {
  item.setTextColor(configer_->labelColor);
  item.setTextFont(configer_->labelFont);
  item.setLineWidth(static_cast<double>(configer_->borderWidth));
  item.setMainColor(configer_->borderColor);
  item.setImageWidth(configer_->imageWidth);
  item.setImageHeight(configer_->imageHeight);
  item.setContentHeight(configer_->contentHeight);
  item.setContentWidth(configer_->contentWidth);
  item.setEnableCustomTagName(configer_->enableCustomTagName);
  if (auto* dot = dynamic_cast<TQCanvasItemDot*>(&item)) dot->setIconImage(configer_->dotIconImage);
}

void TQCanvasView::saveShaperView(const std::shared_ptr<TQCanvasShaperView>& view) {
  const Kind kind = view->currentShapeType();
  ItemViews views = viewsOf(kind);
  // The check for an empty list guards front() when the limit is 0. With a limit of 3 and A, B, C
  // in the list, saving D takes A off and leaves B, C, D with the indexes 0, 1, 2.
  if (!views.empty() && views.size() >= maxItemCount_) {
    takeOff(*views.front());
    views.erase(views.begin());
  }
  views.push_back(view);
  items_[kind] = views;
  renumber(views);
}

void TQCanvasView::dropPreview() {
  moveStartPoint_.reset();
  // The member is emptied first, so that code called during the removal finds no preview.
  const auto preview = std::exchange(currentShaperView_, nullptr);
  if (!preview) return;
  takeOff(*preview);
  drawingChanged(false);
}

void TQCanvasView::drawingChanged(bool drawing) {
  const auto self = ui::share(this);
  callIfSet(canvasChanged_, drawing);
  isDrawing_ = drawing;
  // The tables have missed all that happened meanwhile, such as the dragged item's deletion.
  if (!drawing) layoutResultViews();
}

// Removing.

TQCanvasView::ItemViews TQCanvasView::viewsOf(Kind kind) const {
  // Looks the kind up without adding an empty list for it. Callers get a copy, which they can
  // change or loop over while items_ itself changes.
  const auto found = items_.find(kind);
  return found != items_.end() ? found->second : ItemViews();
}

void TQCanvasView::clearShapeView(TQCanvasShaperView& view) {
  // Keeps the view alive, since erasing it from the list and from its superview may drop the last
  // other references.
  const auto removed = ui::share(&view);
  if (removed == currentShaperView_) return dropPreview();
  const Kind kind = view.currentShapeType();
  ItemViews views = viewsOf(kind);
  if (std::erase(views, removed) > 0) items_[kind] = views;
  takeOff(view);
  renumber(views);
  if (const auto item = view.item()) item->setIndex(-1);
}

void TQCanvasView::clearViewsByShapeType(Kind kind) {
  for (const auto& view : std::exchange(items_[kind], {})) takeOff(*view);
  // The items keep their indexes here, so no renumbering brings the tables up to date.
  layoutResultViews();
}

void TQCanvasView::clearAllViews() {
  for (const Kind kind : kKinds) clearViewsByShapeType(kind);
}

// Marker dots.

void TQCanvasView::showMarker(Marker& marker, Dot dot) {
  // A null dot just removes the marker. Marker views are not in items_, so they neither count
  // towards the limit nor appear in the tables.
  if (marker.view) marker.view->removeFromSuperview();
  marker = {std::move(dot), nullptr};
  if (!marker.dot) return;
  marker.view = std::make_shared<TQCanvasShaperView>();
  addSubview(marker.view);
  marker.view->drawShape(marker.dot);
}

void TQCanvasView::clearSimpleShapeViews() {
  for (Marker* marker : {&maxMarker_, &minMarker_, &centerMarker_}) showMarker(*marker, nullptr);
}

// Result tables.

void TQCanvasView::makeTables() {
  container_ = std::make_shared<TQTempResultContainerView>();
  for (auto& table : tables_) {
    table = std::make_shared<TQCanvasTempResultView>(Rect{0, 0, tempResultViewWidth_, 0});
    table->setTqDelegate(this);
    container_->addSubview(table);
  }
}

void TQCanvasView::layoutResultViews() {
  ui::View* host = superview();
  if (host == nullptr || isDrawing_ || configer_->disableMeasureResultView) return;
  if (!container_) makeTables();
  // Also moves the container along when the canvas has been put into another superview.
  if (container_->superview() != host) host->insertSubviewAbove(container_, *this);
  container_->setFrame(host->bounds());

  // Side by side; a table that would reach past the picture's edge starts a row below, so that on a narrow
  // picture every value stays readable.
  Point origin{0, kTableTop};
  double rowHeight = 0;
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    TQCanvasTempResultView& table = *tables_[i];
    // Comes before the position is worked out, because setDatas sets the height that rowHeight is
    // taken from.
    table.setDatas(viewsOf(kTableKinds[i]));
    table.setHidden(table.datas().empty());
    if (table.hidden()) continue;
    // With tables 110 wide in a host of 320, they start at 0 and 112; the third would span 224 to
    // 334, so it opens a new row. The first table of a row stays even if it is wider than the
    // host, or an empty row would come before it.
    if (origin.x > 0 && origin.x + tempResultViewWidth_ > host->bounds().width) {
      origin = {0, origin.y + rowHeight + kTableGap};
      rowHeight = 0;
    }
    table.setOrigin(origin);
    origin.x += tempResultViewWidth_ + kTableGap;
    rowHeight = std::max(rowHeight, table.frame().height);
  }
}

void TQCanvasView::didSelectItem(const std::shared_ptr<TQCanvasItemBase>& item) {
  callIfSet(didSelectItem_, item);
}

}  // namespace talov7
