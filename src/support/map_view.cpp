/*
 * Shows annotations as marker views on a plain ground, with a callout for the one tapped. Each
 * annotation is paired with its view in `markers_`; changes merely request a layout, and
 * `layoutSubviews` then places the markers through `pointOf` and the callout after them. Removed
 * views wait in `spareViews_` until a provider fetches them with `dequeueReusableView`.
 * Annotations are told apart by address, not by content.
 */
#include "talov7/support/map_view.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talov7 {
namespace {

constexpr ui::Color kGround = ui::Color::dynamic(ui::Color::hex(0xECE9E1), ui::Color::hex(0x2B2F33));
constexpr double kCalloutFontSize = 13;
constexpr double kCalloutMargin = 6;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

}  // namespace

KWAnnotation::KWAnnotation(Coordinate coordinate, std::optional<std::string> title,
                           std::optional<std::string> subTitle, std::optional<Image> image)
    : title_(std::move(title)),
      subtitle_(std::move(subTitle)),
      image_(std::move(image)),
      coordinate_(coordinate) {}

AnnotationView::AnnotationView(std::string reuseIdentifier) : reuseIdentifier_(std::move(reuseIdentifier)) {}

void AnnotationView::setCenterOffset(Point offset) {
  centerOffset_ = offset;
  // The offset takes effect in the map's `layoutSubviews`, so the map must lay out again. A view
  // that isn't on a map yet has nothing to request.
  if (ui::View* map = superview()) map->setNeedsLayout();
}

MapView::MapView(Rect frame) : View(frame) {
  setBackgroundColor(kGround);
  setClipsToBounds(true);
  addGestureRecognizer(
      std::make_shared<ui::TapRecognizer>([this](ui::TapRecognizer& tap) { selectAt(tap.location(this)); }));

  callout_->setFont(ui::Font::system(kCalloutFontSize));
  // One line for the title and one for the subtitle, as `selectAt` joins them.
  callout_->setNumberOfLines(2);
  callout_->setTextAlignment(ui::TextAlignment::center);
  callout_->setBackgroundColor(ui::colors::surface);
  callout_->setCornerRadius(kCalloutMargin);
}

void MapView::setRegion(const Region& region) {
  region_ = region;
  setNeedsLayout();
}

Point MapView::pointOf(Coordinate place) const {
  // Meridians close in towards the poles, so a degree of longitude is drawn shorter than one of latitude.
  const double narrowing = std::cos(region_.center.latitude * kRadiansPerDegree);
  const Rect box = bounds();
  // The smaller ratio is used so that the whole region fits. With a centre at 60° north, spans of
  // 0.008 and a box of 400 × 400, the ratios are 50000 and 100000; 50000 is taken, and 0.001° east
  // lies 25 points to the right.
  const double pointsPerDegree =
      std::min(box.height / region_.latitudeDelta, box.width / (region_.longitudeDelta * narrowing));
  // Spans of zero divide by zero; the marker then goes to the middle instead of to an infinite
  // position.
  if (!std::isfinite(pointsPerDegree)) return box.center();
  // Takes the short way round the globe: from 179.9 to -179.9 is -359.8, which becomes 0.2 degrees
  // east.
  const double east = std::remainder(place.longitude - region_.center.longitude, 360);
  const double north = place.latitude - region_.center.latitude;
  // North is subtracted because y grows downwards.
  return {box.center().x + east * narrowing * pointsPerDegree, box.center().y - north * pointsPerDegree};
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableView(const std::string& reuseIdentifier) {
  const auto spare = std::find_if(spareViews_.begin(), spareViews_.end(), [&](const auto& view) {
    return view->reuseIdentifier() == reuseIdentifier;
  });
  if (spare == spareViews_.end()) return nullptr;
  // Copied before the erase, which invalidates the iterator. Leaving the list ensures that the
  // view isn't handed out twice.
  std::shared_ptr<AnnotationView> view = *spare;
  spareViews_.erase(spare);
  return view;
}

std::vector<std::shared_ptr<const KWAnnotation>> MapView::annotations() const {
  std::vector<std::shared_ptr<const KWAnnotation>> all;
  all.reserve(markers_.size());
  for (const Marker& marker : markers_) all.push_back(marker.annotation);
  return all;
}

void MapView::addAnnotation(std::shared_ptr<const KWAnnotation> annotation) {
  if (!annotation) return;
  // Adding the same object again thus replaces its marker. Its old view is already among the
  // spares when the provider is called and can be reused at once.
  removeAnnotation(*annotation);
  std::shared_ptr<AnnotationView> view = provider_ ? provider_(*this, *annotation) : nullptr;
  addSubview(view);
  // An annotation without a view is kept as well; `layoutSubviews` and `selectAt` pass over it.
  markers_.push_back({std::move(annotation), std::move(view)});
  setNeedsLayout();
}

void MapView::removeAnnotation(const KWAnnotation& annotation) {
  if (const std::shared_ptr<AnnotationView> view = viewOf(annotation)) {
    // `selected_` is a bare pointer, so it must be cleared before the view goes to the spares;
    // otherwise the callout would stay with a marker that has left the map.
    if (selected_ == view.get()) selected_ = nullptr;
    view->removeFromSuperview();
    spareViews_.push_back(view);
  }
  std::erase_if(markers_, [&](const Marker& marker) { return marker.annotation.get() == &annotation; });
  setNeedsLayout();
}

std::shared_ptr<AnnotationView> MapView::viewOf(const KWAnnotation& annotation) const {
  const auto marker = std::find_if(markers_.begin(), markers_.end(),
                                   [&](const Marker& m) { return m.annotation.get() == &annotation; });
  return marker != markers_.end() ? marker->view : nullptr;
}

void MapView::layoutSubviews() {
  View::layoutSubviews();
  for (const auto& [annotation, view] : markers_) {
    if (!view) continue;
    const Point place = pointOf(annotation->coordinate());
    // The size is settled before the centre is set, and both before `layoutCallout`, which reads
    // the selected marker's frame.
    view->sizeToFit();
    view->setCenter({place.x + view->centerOffset().x, place.y + view->centerOffset().y});
  }
  layoutCallout();
}

void MapView::selectAt(Point point) {
  // Cleared first, so a tap beside the markers closes the callout. The loop doesn't stop at a hit:
  // where markers overlap, the one added last wins. An annotation without a title, such as the one
  // from `KWLocationManager::showMapView`, opens no callout.
  selected_ = nullptr;
  for (const auto& [annotation, view] : markers_) {
    if (!view || !view->canShowCallout() || !annotation->title() || !view->frame().contains(point)) continue;
    const std::string subtitle = annotation->subtitle().value_or("");
    callout_->setText(annotation->title().value_or("") + (subtitle.empty() ? "" : "\n" + subtitle));
    addSubview(callout_);
    selected_ = view.get();
  }
  setNeedsLayout();
}

void MapView::layoutCallout() {
  if (selected_ == nullptr) return callout_->removeFromSuperview();
  const Rect marker = selected_->frame();
  const Size text = callout_->sizeThatFits({});
  // The text box is placed two margins above the marker, and the frame then grows by one margin on
  // each side, leaving one as a gap. For a marker top at 200 and a text 32 high, the text spans
  // 156 to 188 and the frame 150 to 194.
  const Rect textBox{marker.center().x - text.width / 2, marker.y - 2 * kCalloutMargin - text.height,
                     text.width, text.height};
  callout_->setFrame(textBox.inset(-kCalloutMargin, -kCalloutMargin));
}

}  // namespace talov7
