// How an item view follows its item, and the markers of the item's extremes.

#include "talov7/widgets/canvas/shaper_view.hpp"

#include <algorithm>

#include "widgets/canvas/callback.hpp"

namespace talov7 {
namespace {

constexpr ui::Shadow kShadow{ui::colors::black, {3, 3}, 0.3};
constexpr double kMarkerRimWidth = 2;

// Every path in these three lists needs a row in kReactions, since itemChanged ignores a change
// without one.
constexpr std::string_view kCommonKeyPaths[] = {"index",       "minTempDot", "maxTempDot",
                                                "orientation", "textColor",  "textFont"};
constexpr std::string_view kLineKeyPaths[] = {"minTempDot.point", "maxTempDot.point", "startPoint",
                                              "endPoint",         "minTempDotView",   "maxTempDotView"};
constexpr std::string_view kDotKeyPaths[] = {"pointTemp", "point", "customName"};

/// What a changed field makes stale.
enum class Stale { nothing, label, drawing, minimum, maximum };

// `affectsResults` decides whether the host hears of the change: pointTemp redraws nothing yet is
// reported, while textColor updates the label and is not.
struct Reaction {
  std::string_view keyPath;
  Stale stale;
  bool affectsResults;
};

constexpr Reaction kReactions[] = {
    {"index", Stale::label, true},
    {"textFont", Stale::label, false},
    {"textColor", Stale::label, false},
    {"customName", Stale::drawing, false},
    {"orientation", Stale::drawing, false},
    {"startPoint", Stale::drawing, true},
    {"endPoint", Stale::drawing, true},
    {"point", Stale::drawing, true},
    {"pointTemp", Stale::nothing, true},
    {"minTempDot", Stale::minimum, true},
    {"minTempDot.point", Stale::minimum, true},
    {"minTempDotView", Stale::minimum, true},
    {"maxTempDot", Stale::maximum, true},
    {"maxTempDot.point", Stale::maximum, true},
    {"maxTempDotView", Stale::maximum, true},
};

}  // namespace

TQCanvasShaperView::TQCanvasShaperView()
    : panGesture_(std::make_shared<ui::PanRecognizer>([this](ui::PanRecognizer& pan) { actionForPan(pan); })),
      tapGesture_(std::make_shared<ui::TapRecognizer>([this](ui::TapRecognizer&) { actionForTap(); })) {
  setShadow(kShadow);
  addGestureRecognizer(panGesture_);
  addGestureRecognizer(tapGesture_);
}

void TQCanvasShaperView::drawShape(std::shared_ptr<TQCanvasItemBase> item) {
  setItem(std::move(item));
  drawWithBezierPath();
}

void TQCanvasShaperView::setItem(std::shared_ptr<TQCanvasItemBase> item) {
  // Has to come before item_ is replaced, because the old item's address picks out its entries.
  std::erase_if(observations_, [&](const Observation& entry) { return entry.item == item_.get(); });
  gestureSwitch_ = nullptr;
  item_ = std::move(item);
  // Runs after the replacement, so that the new item's disableGesture counts, and for a null item
  // too.
  updateGestures();
  if (!item_) return;

  addKeyPathObserver(*item_, commonKeyPaths());
  // Rect and circle items are meant to pass this test too, as reshape treats them as lines.
  if (dynamic_cast<TQCanvasItemLine*>(item_.get()) != nullptr) addKeyPathObserver(*item_, lineKeyPaths());
  if (dynamic_cast<TQCanvasItemDot*>(item_.get()) != nullptr) addKeyPathObserver(*item_, dotKeyPaths());
  // Kept apart from observations_, as it concerns just the recognizers and does not go through
  // itemChanged.
  gestureSwitch_ = item_->observe("disableGesture", [this](const auto&) { updateGestures(); });
  item_->setItemView(ui::share(this));
}

TQCanvasShapeType TQCanvasShaperView::currentShapeType() const {
  return item_ ? item_->shapeType() : TQCanvasShapeType::none;
}

TQCanvasShaperView::KeyPaths TQCanvasShaperView::commonKeyPaths() {
  return kCommonKeyPaths;
}

TQCanvasShaperView::KeyPaths TQCanvasShaperView::lineKeyPaths() {
  return kLineKeyPaths;
}

TQCanvasShaperView::KeyPaths TQCanvasShaperView::dotKeyPaths() {
  return kDotKeyPaths;
}

void TQCanvasShaperView::addKeyPathObserver(TQCanvasItemBase& item, KeyPaths keyPaths) {
  const auto react = [this](const ui::Observable::Change& change) { itemChanged(change.keyPath); };
  for (const std::string_view keyPath : keyPaths) {
    // The item's address serves as the key for removal. Paths already observed are not filtered
    // out, so adding one twice gives it two entries.
    observations_.push_back({&item, std::string(keyPath), item.observe(std::string(keyPath), react)});
  }
}

// Item and path must both match, so the item's other paths stay observed.
void TQCanvasShaperView::removeKeyPathObserver(const TQCanvasItemBase& item, KeyPaths keyPaths) {
  std::erase_if(observations_, [&](const Observation& entry) {
    return entry.item == &item &&
           std::find(keyPaths.begin(), keyPaths.end(), entry.keyPath) != keyPaths.end();
  });
}

void TQCanvasShaperView::itemChanged(std::string_view keyPath) {
  const auto* reaction = std::find_if(std::begin(kReactions), std::end(kReactions),
                                      [&](const Reaction& entry) { return entry.keyPath == keyPath; });
  if (reaction == std::end(kReactions) || !item_) return;
  const Stale stale = reaction->stale;
  if (stale == Stale::label && label_) placeLabel();
  if (stale == Stale::drawing) drawWithBezierPath();
  if (stale == Stale::minimum || stale == Stale::maximum) showExtreme(stale == Stale::maximum);
  // Comes last, so that the host finds the view up to date: a new startPoint is drawn before it is
  // reported.
  if (reaction->affectsResults) callIfSet(itemsChanged_);
}

// The marker goes on the overlay, beside this view, because a dot's point is in the overlay's
// coordinates. Items that are not lines have no extremes to show.
void TQCanvasShaperView::showExtreme(bool maximum) {
  const auto* line = dynamic_cast<const TQCanvasItemLine*>(item_.get());
  if (line == nullptr) return;
  if (maximum) {
    maxMarker_.show(line->maxTempDot().get(), line->maxTempDotView(), superview());
  } else {
    minMarker_.show(line->minTempDot().get(), line->minTempDotView(), superview());
  }
}

// The markers are subviews of the overlay, so taking just this view off it would leave them
// behind.
void TQCanvasShaperView::clearTempViews() {
  minMarker_.hide();
  maxMarker_.hide();
}

const std::shared_ptr<ui::View>& TQCanvasShaperView::Marker::view() {
  // A view from the host takes precedence; otherwise one disc is made at the first need and
  // reused.
  if (hostView_) return hostView_;
  if (!disc_) {
    disc_ = std::make_shared<ui::View>();
    // An extreme often lies on the very end or corner that the user wants to grab.
    disc_->setUserInteractionEnabled(false);
  }
  return disc_;
}

void TQCanvasShaperView::Marker::show(const TQCanvasItemDot* dot, const std::shared_ptr<ui::View>& hostView,
                                      ui::View* overlay) {
  // Must run while hostView_ still names the old marker, or a replaced host view would stay on the
  // overlay. A null dot then simply leaves the marker hidden.
  hide();
  if (dot == nullptr) return;
  hostView_ = hostView;
  const std::shared_ptr<ui::View>& marker = view();
  // A host view keeps its own look and size; just its centre is set.
  if (!hostView_) {
    marker->setFrame({0, 0, dot->radius(), dot->radius()});
    marker->setBackgroundColor(dot->mainColor());
    // Half the side turns the square into a circle: one 10 wide gets a corner radius of 5.
    marker->setCornerRadius(dot->radius() / 2);
    marker->setBorderColor(ui::colors::white);
    marker->setBorderWidth(kMarkerRimWidth);
    marker->setClipsToBounds(true);
  }
  // Has to follow setFrame, which puts the disc at the origin.
  marker->setCenter(dot->point());
  if (overlay != nullptr) overlay->addSubview(marker);
}

void TQCanvasShaperView::Marker::hide() {
  // Before the first show both pointers may be empty, and nothing happens. The disc itself is kept
  // for the next show.
  if (const auto& shown = hostView_ ? hostView_ : disc_) shown->removeFromSuperview();
}

}  // namespace talov7
