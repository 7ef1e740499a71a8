/*
 * Keeps the latest reported coordinate behind a switch: while it is off, reports are dropped and
 * readers get nothing, though the stored coordinate stays. A report is stored before it is posted,
 * so observers that call `last` already find it.
 */
#include "talov7/platform/location.hpp"

#include <atomic>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7::location {
namespace {

std::atomic<bool> switchedOn = true;

Guarded<std::optional<Coordinate>>& lastReport() {
  static Immortal<Guarded<std::optional<Coordinate>>> coordinate;
  return *coordinate;
}

}  // namespace

bool servicesEnabled() {
  return switchedOn;
}

void setServicesEnabled(bool enabled) {
  switchedOn = enabled;
}

void report(Coordinate coordinate) {
  if (!servicesEnabled()) return;
  lastReport().set(coordinate);
  notifications::post(kUpdateNotification, coordinate);
}

std::optional<Coordinate> last() {
  return servicesEnabled() ? lastReport().get() : std::nullopt;
}

}  // namespace talov7::location
