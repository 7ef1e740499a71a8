#pragma once

#include <optional>

#pragma GCC visibility push(default)
namespace talov7 {

/// A place in degrees; north and east are positive.
struct Coordinate {
  double latitude = 0;
  double longitude = 0;

  bool operator==(const Coordinate&) const = default;
};

/// Where the device is, as far as the host feeds it. Any thread.
namespace location {

/// Posted by `report` on its caller's thread, with the `Coordinate`.
inline constexpr const char* kUpdateNotification = "talov7.location.updated";

/// Posted when the SDK first wants a location: the host's cue to ask its user and start reporting.
inline constexpr const char* kAuthorizationRequestNotification = "talov7.location.authorizationRequested";

/// On unless the host switches it off. While off, reports are dropped and no place is known.
bool servicesEnabled();
void setServicesEnabled(bool enabled);

void report(Coordinate coordinate);

/// The place reported last.
std::optional<Coordinate> last();

}  // namespace location

}  // namespace talov7
#pragma GCC visibility pop
