#include "talov7/support/location_manager.hpp"

namespace talov7 {

KWLocationManager& KWLocationManager::sharedLocationManager() {
  static auto* const instance = new KWLocationManager;
  return *instance;
}

void KWLocationManager::startLocation() {
  if (!location::servicesEnabled()) return;
  if (!reports_) {
    reports_ = notifications::observe(location::kUpdateNotification, [this](const std::any& info) {
      if (const auto* place = std::any_cast<Coordinate>(&info)) locationManagerDidUpdateLocations({place, 1});
    });
    notifications::post(location::kAuthorizationRequestNotification);
  }
  // A device at rest reports nothing new, so updates begin with the place known already.
  if (const std::optional<Coordinate> known = location::last()) setCurrentLocation(known);
}

void KWLocationManager::locationManagerDidUpdateLocations(std::span<const Coordinate> locations) {
  if (!locations.empty()) setCurrentLocation(locations.back());
}

std::optional<Coordinate> KWLocationManager::currentLocation() const {
  std::lock_guard lock(locationMutex_);
  return currentLocation_;
}

void KWLocationManager::setCurrentLocation(std::optional<Coordinate> location) {
  std::lock_guard lock(locationMutex_);
  currentLocation_ = location;
}

}  // namespace talov7
