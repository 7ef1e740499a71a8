/*
 * Keeps the latest known coordinate and, separately, shows a map with one marker inside a host
 * view. Positions arrive by notification and pass through `locationManagerDidUpdateLocations` to
 * `setCurrentLocation`; the mutex guards that coordinate alone, not the map members. For the
 * marker, the map calls `mapViewViewForAnnotation`, which shrinks the picture and cuts it square.
 */
#include "talov7/support/location_manager.hpp"

#include <algorithm>

#include "talov7/support/image_util.hpp"

namespace talov7 {
namespace {

constexpr double kMapSpan = 0.008;  // Degrees: about 900 m from north to south.
constexpr const char* kMarkerIdentifier = "KWAnnotation";
constexpr float kMarkerScale = 0.1F;
constexpr double kMarkerBorderWidth = 2;
constexpr ui::Shadow kMarkerShadow = {
    .color = ui::colors::black, .offset = {4, 4}, .opacity = 0.8, .radius = 4};

}  // namespace

KWLocationManager& KWLocationManager::sharedLocationManager() {
  // Never destroyed, which also keeps the `this` captured by the observer in `startLocation`
  // valid.
  static auto* const instance = new KWLocationManager;
  return *instance;
}

void KWLocationManager::startLocation() {
  if (!location::servicesEnabled()) return;
  // A second call adds no observer and asks for no authorization again; it merely takes over the
  // last known place. The observer is registered before the request is posted, so it misses no
  // update that the request sets off.
  if (!reports_) {
    reports_ = notifications::observe(location::kUpdateNotification, [this](const std::any& info) {
      // The pointer form of `any_cast` gives null for a payload of another type, which is then
      // ignored. The single place is passed on as a span of length one.
      if (const auto* place = std::any_cast<Coordinate>(&info)) locationManagerDidUpdateLocations({place, 1});
    });
    notifications::post(location::kAuthorizationRequestNotification);
  }
  // A device at rest reports nothing new, so updates begin with the place known already.
  if (const std::optional<Coordinate> known = location::last()) setCurrentLocation(known);
}

void KWLocationManager::locationManagerDidUpdateLocations(std::span<const Coordinate> locations) {
  // Of several places the last one counts; an empty batch leaves the stored place untouched.
  if (!locations.empty()) setCurrentLocation(locations.back());
}

std::optional<Coordinate> KWLocationManager::currentLocation() const {
  // The value is copied out under the lock, so a caller never sees a half-written coordinate.
  std::lock_guard lock(locationMutex_);
  return currentLocation_;
}

void KWLocationManager::setCurrentLocation(std::optional<Coordinate> location) {
  std::lock_guard lock(locationMutex_);
  currentLocation_ = location;
}

void KWLocationManager::showMapView(ui::View& hostView, const std::optional<Image>& annotationImage,
                                    double lan, double lon) {
  const Coordinate place{lan, lon};
  mapView_ = std::make_shared<MapView>(hostView.bounds());
  hostView.addSubview(mapView_);
  mapView_->pinToSuperview();
  mapView_->setRegion({place, kMapSpan, kMapSpan});
  // Must be set before the annotation is added, because `addAnnotation` asks the provider for a
  // view right away and doesn't ask again later.
  mapView_->setViewProvider(mapViewViewForAnnotation);

  myAnnotation_ = std::make_shared<KWAnnotation>(place, std::nullopt, std::nullopt, annotationImage);
  mapView_->addAnnotation(myAnnotation_);
}

void KWLocationManager::clearMapView() {
  if (!mapView_) return;
  // `annotations()` returns a separate list, so removing from the map inside the loop doesn't
  // disturb the iteration.
  for (const auto& annotation : mapView_->annotations()) mapView_->removeAnnotation(*annotation);
  mapView_->removeAllAnimations();
  mapView_->removeFromSuperview();
  mapView_->setViewProvider(nullptr);
  mapView_ = nullptr;
  myAnnotation_ = nullptr;
}

std::shared_ptr<AnnotationView> KWLocationManager::mapViewViewForAnnotation(MapView& mapView,
                                                                            const KWAnnotation& annotation) {
  std::shared_ptr<AnnotationView> view = mapView.dequeueReusableView(kMarkerIdentifier);
  // Border and shadow are set only on a new view, since a reused one still has them. Picture and
  // offset depend on the annotation and are set below each time.
  if (!view) {
    view = std::make_shared<AnnotationView>(kMarkerIdentifier);
    view->setCanShowCallout(true);
    view->setBorderWidth(kMarkerBorderWidth);
    view->setBorderColor(ui::colors::white);
    view->setShadow(kMarkerShadow);
  }
  std::optional<Image> picture = annotation.image();
  // Each step may fail and then skips the next, leaving a marker without a picture. A 300 × 400
  // picture becomes 30 × 40 and then 30 × 30.
  if (picture) picture = scaleImage(*picture, kMarkerScale);
  if (picture) picture = squareImageFromImage(*picture, picture->size().width);

  const Size size = picture ? picture->size() : Size();
  view->setImage(std::move(picture));
  // Moves the centre right by half the width and up by half the height, so the picture's lower
  // left corner marks the place: (15, -15) for 30 × 30.
  view->setCenterOffset({size.width / 2, -size.height / 2});
  return view;
}

std::optional<Image> KWLocationManager::scaleImage(const Image& image, float toScale) {
  // In the factor's own precision: as a double, 300 × 0.1F is more than 30 and would gain a pixel.
  const auto scaled = [&](double length) { return static_cast<float>(length) * toScale; };
  return KWImageUtil::scaleToSize(image, {scaled(image.size().width), scaled(image.size().height)});
}

// Cuts the longer side equally at both ends. For 30 × 40 and a target of 30, `side` is 30, the
// factor 1 and the vertical offset -5, so 5 points are lost above and below. Transparent parts
// show the black ground.
std::optional<Image> KWLocationManager::squareImageFromImage(const Image& image, double scaledToSize) {
  const Size size = image.size();
  const double side = std::min(size.width, size.height);
  return ui::drawImage({scaledToSize, scaledToSize}, device::screen().scale, [&](ui::Painter& painter) {
    // A point larger, to reach the pixels that rounding the size up has added.
    painter.fill(ui::Outline::rect({0, 0, scaledToSize + 1, scaledToSize + 1}), ui::colors::black);
    // Follows the fill, which is measured in target points; from here on lengths are in points of
    // the source image.
    painter.scale(scaledToSize / side);
    painter.drawImage(image, {(side - size.width) / 2, (side - size.height) / 2, size.width, size.height});
  });
}

}  // namespace talov7
