#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "talov7/platform/location.hpp"
#include "talov7/platform/notifications.hpp"
#include "talov7/support/map_view.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Keeps the device's last known place, which photos get as GPS data, and shows a place on a map. Main thread
/// unless noted.
class KWLocationManager {
 public:
  /// Any thread.
  static KWLocationManager& sharedLocationManager();

  /// Starts following what the host passes to `location::report`; the first call asks the host for
  /// authorisation. Does nothing while location services are off.
  void startLocation();

  /// Makes the last of the places the current one.
  void locationManagerDidUpdateLocations(std::span<const Coordinate> locations);

  /// Nothing until a place has been reported after `startLocation`. Any thread.
  std::optional<Coordinate> currentLocation() const;
  void setCurrentLocation(std::optional<Coordinate> location);

  /// Fills the host view with a map about the place (degrees), marked by a tenth-size square of the image.
  /// A map shown before stays in its view unless `clearMapView` was called.
  void showMapView(ui::View& hostView, const std::optional<Image>& annotationImage, double lan, double lon);
  void clearMapView();

  /// The map shown last and its marker; null when there is none.
  const std::shared_ptr<MapView>& mapView() const { return mapView_; }
  const std::shared_ptr<const KWAnnotation>& myAnnotation() const { return myAnnotation_; }

  /// The marker's view: framed in white, with a shadow, and with its lower-left corner on the place.
  static std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& mapView,
                                                                  const KWAnnotation& annotation);

  /// The image at its size times the factor, at scale 1. Nothing when that size is empty. Any thread.
  static std::optional<Image> scaleImage(const Image& image, float toScale);

  /// The largest square in the middle of the image, opaque, with a side of that many points at the screen's
  /// scale. Nothing for an empty side. Any thread.
  static std::optional<Image> squareImageFromImage(const Image& image, double scaledToSize);

 private:
  KWLocationManager() = default;

  notifications::Subscription reports_;
  std::shared_ptr<MapView> mapView_;
  std::shared_ptr<const KWAnnotation> myAnnotation_;
  mutable std::mutex locationMutex_;
  std::optional<Coordinate> currentLocation_;
};

}  // namespace talov7
#pragma GCC visibility pop
