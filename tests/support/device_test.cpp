/*
 * Exercises the device helpers, the event tracker and the location manager against a simulated
 * device. Tests set the model, orientation, clock or position through the platform layer, then
 * read what the shared objects made of it. Order matters: orientation and location are ignored
 * until tracking has been started, so the tests check the state before the start as well as after
 * it.
 */
#include "talov7/support/device.hpp"

#include <gmock/gmock.h>

#include "support/model_names.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/support/event_tracker.hpp"
#include "talov7/support/location_manager.hpp"

namespace talov7 {
namespace {

using enum DeviceOrientation;

TEST(Device, IdentifiersAreMatchedWhole) {
  EXPECT_EQ(marketingNameOf("iPhone12,8"), "iPhone SE 2nd Gen");
  EXPECT_EQ(marketingNameOf("iPad8,10"), "iPad Pro 11 inch 2");
  EXPECT_EQ(marketingNameOf("x86_64"), "iPhone Simulator");
  // These are near misses: empty, wrong case, cut short, and "iPad8,10" with one more digit. A
  // prefix match would wrongly accept the last one.
  for (const char* other : {"", "iphone12,8", "iPhone12,", "iPad8,100"}) {
    EXPECT_EQ(marketingNameOf(other), "Unknown") << other;
  }
}

TEST(Device, OnlyRealOrientationsAreKeptAndAnnounced) {
  std::vector<DeviceOrientation> heard;
  const auto subscription =
      notifications::observe(KWDeviceOrientationDidChangeNotification,
                             [&](const std::any&) { heard.push_back(KWDevice::kwOrientation()); });
  device::setOrientation(landscapeRight);
  // Tracking hasn't been enabled yet, so the turn to landscape is neither kept nor announced.
  EXPECT_EQ(KWDevice::kwOrientation(), unknown);

  // A device lying flat gives no usable direction, so tracking begins with portrait as its
  // default.
  device::setOrientation(faceUp);
  const KWDevice& tracker = KWDevice::enableRotation();
  KWDevice::enableRotation();
  EXPECT_EQ(KWDevice::kwOrientation(), portrait);
  EXPECT_EQ(tracker.currentPortraitDeviceOrientation(), portrait);

  // The repeated landscapeLeft is announced twice, since only the kind of orientation is filtered,
  // not repetition. The two flat positions and unknown leave the last real orientation standing.
  for (const auto turn : {portraitUpsideDown, landscapeLeft, landscapeLeft, faceUp, faceDown, unknown}) {
    device::setOrientation(turn);
  }
  EXPECT_THAT(heard, testing::ElementsAre(portraitUpsideDown, landscapeLeft, landscapeLeft));
  EXPECT_EQ(KWDevice::kwOrientation(), landscapeLeft);
  // Landscape doesn't replace the remembered portrait direction, which lets later code tell which
  // way up the device was before it turned.
  EXPECT_EQ(tracker.currentPortraitDeviceOrientation(), portraitUpsideDown);
}

TEST(Device, TheScreenStaysAwakeAgainstOtherCode) {
  KWDevice::enableRotation();
  KWDevice::keepIdleTimerDisabled();
  // Plays the part of other code that clears the flag; the flag must read true again straight
  // away.
  app::setIdleTimerDisabled(false);
  EXPECT_TRUE(app::idleTimerDisabled());
  KWDevice::keepIdleTimerEnabled();
  EXPECT_FALSE(app::idleTimerDisabled());
}

TEST(EventTracker, GivenPropertiesOverlayTheAutomaticOnesInOneRecord) {
  Clock::drive();
  device::setModel("iPhone14,5");
  app::setInfo({.bundleIdentifier = "org.example.host", .version = "2.1"});
  const KWEventTracker& tracker = KWEventTracker::sharedInstance();

  const Value first = tracker.track("start", {{"$os", "other"}, {"count", 3}});
  EXPECT_EQ(first["event"], Value("start"));
  // The record holds milliseconds while the clock gives seconds. The tolerance admits a time cut
  // to whole milliseconds.
  EXPECT_NEAR(first["time"].number().value(), 1000 * Clock::secondsSince1970(), 1.1);
  EXPECT_EQ(first["properties"]["$os"], Value("other"));
  EXPECT_EQ(first["properties"]["count"], Value(3));

  const Dictionary automatic = {{"$os", "iOS"},
                                {"$lib", "iOS"},
                                {"$manufacturer", "Apple"},
                                {"$lib_version", "1.0.0"},
                                {"$model", "iPhone14,5"},
                                {"$os_version", device::systemVersion()},
                                {"$app_version", "2.1"},
                                {"$model_name", "iPhone 13"},
                                {"$bundle_id", "org.example.host"}};
  // Comparing the whole dictionary also proves that "count" and the replaced "$os" of the first
  // event didn't leak into the next.
  EXPECT_EQ(tracker.track("next").at("properties"), Value(automatic));
}

TEST(Location, IsFollowedOnlyAfterAStartWithServicesOn) {
  KWLocationManager& manager = KWLocationManager::sharedLocationManager();
  int requests = 0;
  const auto subscription = notifications::observe(location::kAuthorizationRequestNotification,
                                                   [&](const std::any&) { ++requests; });

  // A start with services off must not be remembered: turning them on later brings neither a
  // permission request nor a position.
  location::setServicesEnabled(false);
  manager.startLocation();
  location::setServicesEnabled(true);
  location::report({1, 2});
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(manager.currentLocation(), std::nullopt);

  manager.startLocation();
  // A second start must not ask for permission again.
  manager.startLocation();
  EXPECT_EQ(requests, 1);
  // This position was reported before the start, so starting takes over the last known place
  // without waiting for a new report.
  EXPECT_EQ(manager.currentLocation(), (Coordinate{1, 2}));
  location::report({-33.9, 18.4});
  EXPECT_EQ(manager.currentLocation(), (Coordinate{-33.9, 18.4}));
}

}  // namespace
}  // namespace talov7
