#pragma once

#include <mutex>
#include <optional>
#include <span>

#include "talov7/platform/location.hpp"
#include "talov7/platform/notifications.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Keeps the device's last known place, which photos get as GPS data. Main thread unless noted.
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

 private:
  KWLocationManager() = default;

  notifications::Subscription reports_;
  mutable std::mutex locationMutex_;
  std::optional<Coordinate> currentLocation_;
};

}  // namespace talov7
#pragma GCC visibility pop
