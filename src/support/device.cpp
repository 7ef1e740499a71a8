/*
 * Follows the device's orientation, turns views to match it, and keeps the screen awake on
 * request. `enableRotation` creates the one tracker, which observes orientation and idle timer
 * notifications; until then `kwOrientation` reports `unknown`. Each usable report updates the
 * tracker and is announced by a notification of its own, and the rotate functions read the stored
 * orientation when called. App and model details are passed on from the platform.
 */
#include "talov7/support/device.hpp"

#include <numbers>

#include "support/model_names.hpp"
#include "talov7/view/view.hpp"

namespace talov7 {
namespace {

constexpr double kHalfTurn = std::numbers::pi;
constexpr double kQuarterTurn = kHalfTurn / 2;
constexpr std::chrono::milliseconds kTurnDuration{300};

std::atomic<KWDevice*> tracker = nullptr;
std::atomic<bool> keepsScreenAwake = false;

void keepScreenAwake(bool awake) {
  // Set before the app call: if that call triggers `guardIdleTimer`, a stale true would disable
  // the timer again just as it is being enabled.
  keepsScreenAwake = awake;
  app::setIdleTimerDisabled(awake);
}

void guardIdleTimer(const std::any& /*info*/) {
  // Disables the timer again when something else has enabled it. The second condition ends the
  // cycle, as its own change finds nothing left to do. Registered by the tracker, so it works only
  // after `enableRotation`.
  if (keepsScreenAwake && !app::idleTimerDisabled()) app::setIdleTimerDisabled(true);
}

void turn(ui::View& view, double angle, bool animated) {
  const Task change = [&] { view.setTransform(ui::Transform::rotation(angle)); };
  animated ? ui::animate(kTurnDuration, change) : change();
}

/// 0 for any other orientation.
double landscapeAngle(DeviceOrientation orientation) {
  if (orientation == DeviceOrientation::landscapeLeft) return kQuarterTurn;
  return orientation == DeviceOrientation::landscapeRight ? -kQuarterTurn : 0;
}

}  // namespace

app::Info KWDevice::preferBundle() {
  return app::info();
}

std::string KWDevice::bundleIdentifier() {
  return preferBundle().bundleIdentifier;
}

std::optional<std::string> KWDevice::appName() {
  return preferBundle().displayName;
}

std::optional<std::string> KWDevice::appVersion() {
  return preferBundle().version;
}

std::string KWDevice::deviceType() {
  // Looked up once, as the model cannot change while the process runs.
  static const std::string_view name = marketingNameOf(device::model());
  return std::string(name);
}

std::string KWDevice::deviceTypeName() {
  return deviceType();
}

// A device that starts out flat or unknown counts as portrait, so both stored orientations begin
// with a usable value.
KWDevice::KWDevice() : deviceOrientation_(orientationWithOutFace(device::orientation())) {
  rememberIfPortrait(deviceOrientation_);
  orientationReports_ = notifications::observe(device::kOrientationNotification,
                                               [this](const std::any&) { orientationChanged(); });
  idleTimerChanges_ = notifications::observe(app::kIdleTimerNotification, guardIdleTimer);
}

KWDevice& KWDevice::enableRotation() {
  // The static initialiser runs once, however many threads call. The tracker is never deleted, so
  // the `this` held by its observer stays valid.
  static KWDevice* const instance = tracker = new KWDevice;
  return *instance;
}

DeviceOrientation KWDevice::kwOrientation() {
  const KWDevice* instance = tracker;
  return instance != nullptr ? instance->deviceOrientation() : DeviceOrientation::unknown;
}

void KWDevice::rotateViewToPortraitOrientation(ui::View& view, bool animated) {
  // Landscape and unknown leave the view as it is.
  const DeviceOrientation orientation = kwOrientation();
  if (orientation == DeviceOrientation::portrait) turn(view, 0, animated);
  if (orientation == DeviceOrientation::portraitUpsideDown) turn(view, kHalfTurn, animated);
}

void KWDevice::rotateViewToAllOrientation(ui::View& view, bool animated) {
  const DeviceOrientation orientation = kwOrientation();
  const double angle = landscapeAngle(orientation);
  // An angle of 0 is ambiguous, hence the extra test: portrait keeps 0, while upside down becomes
  // a half turn.
  turn(view, angle != 0 || orientation == DeviceOrientation::portrait ? angle : kHalfTurn, animated);
}

void KWDevice::rotateViewToButUpsidedownOrientation(ui::View& view, bool animated) {
  const KWDevice* instance = tracker;
  const bool wasUpright =
      instance != nullptr && instance->currentPortraitDeviceOrientation() == DeviceOrientation::portrait;
  const double angle = landscapeAngle(kwOrientation());
  // Landscape is turned relative to the last portrait position: landscape left gives a quarter
  // turn after upright, and minus a quarter after upside down. Both portrait positions give 0.
  turn(view, wasUpright ? angle : -angle, animated);
}

void KWDevice::keepIdleTimerDisabled() {
  keepScreenAwake(true);
}

void KWDevice::keepIdleTimerEnabled() {
  keepScreenAwake(false);
}

DeviceOrientation KWDevice::orientationWithOutFace(DeviceOrientation orientation) {
  using enum DeviceOrientation;
  return orientation == unknown || orientation == faceUp || orientation == faceDown ? portrait : orientation;
}

void KWDevice::orientationChanged() {
  const DeviceOrientation reported = device::orientation();
  // Face up, face down and unknown are dropped, so a device laid on a table keeps its last
  // orientation.
  if (orientationWithOutFace(reported) != reported) return;
  // Stored before the post, so that observers calling `kwOrientation` see the new value.
  deviceOrientation_ = reported;
  notifications::post(KWDeviceOrientationDidChangeNotification);
  rememberIfPortrait(reported);
}

void KWDevice::rememberIfPortrait(DeviceOrientation orientation) {
  if (orientation == DeviceOrientation::portrait || orientation == DeviceOrientation::portraitUpsideDown) {
    portraitOrientation_ = orientation;
  }
}

}  // namespace talov7
