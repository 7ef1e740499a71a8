/*
 * Assembles an analytics event as a dictionary of name, time and properties, and hands it back to
 * the caller without sending or storing it. `track` merges the stored automatic properties, of the
 * kind `collectAutomaticProperties` gathers, into the caller's.
 */
#include "talov7/support/event_tracker.hpp"

#include "talov7/platform/clock.hpp"
#include "talov7/support/device.hpp"

namespace talov7 {

KWEventTracker& KWEventTracker::sharedInstance() {
  // Never deleted, so the reference stays valid even while other statics are being destroyed at
  // exit.
  static auto* const instance = new KWEventTracker;
  return *instance;
}

Dictionary KWEventTracker::collectAutomaticProperties() {
  Dictionary properties = {
      {"$os", "iOS"},
      {"$lib", "iOS"},
      {"$manufacturer", "Apple"},
      {"$lib_version", "1.0.0"},
      {"$model", deviceModel()},
      {"$os_version", device::systemVersion()},
      {"$model_name", KWDevice::deviceTypeName()},
      {"$bundle_id", KWDevice::bundleIdentifier()},
  };
  // Without a value the key is left out altogether, not stored as an empty text.
  if (const auto version = KWDevice::appVersion()) properties["$app_version"] = *version;
  if (const auto name = KWDevice::appName()) properties["$app_name"] = *name;
  return properties;
}

std::string KWEventTracker::deviceModel() {
  return device::model();
}

Dictionary KWEventTracker::track(const std::string& event, Dictionary properties) const {
  // `insert` skips keys that are present already, so a caller's own "$os" wins over the automatic
  // one.
  properties.insert(automaticProperties_.begin(), automaticProperties_.end());
  const auto time =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::wallTime().time_since_epoch());
  return {{"event", event}, {"time", time.count()}, {"properties", std::move(properties)}};
}

}  // namespace talov7
