#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "talov7/platform/app.hpp"
#include "talov7/platform/device.hpp"
#include "talov7/platform/notifications.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

namespace ui {
class View;
}

/// Posted on the main thread, without info, for every report of a real orientation (portrait or
/// landscape), once the host has called `KWDevice::enableRotation`.
inline constexpr const char* KWDeviceOrientationDidChangeNotification =
    "KWDeviceOrientationDidChangeNotification";

/// Facts about the host app and the device, and the device's last real orientation. Queries may come
/// from any thread; everything else belongs on the main thread.
class KWDevice {
 public:
  /// What the host has said about itself with `app::setInfo`.
  static app::Info preferBundle();
  static std::string bundleIdentifier();
  static std::optional<std::string> appName();
  static std::optional<std::string> appVersion();

  /// The marketing name of the model, or "Unknown". `device::model` is read once, at the first call.
  static std::string deviceType();
  static std::string deviceTypeName();

  /// Starts following the orientation and guarding the idle timer, for the life of the process. Every
  /// call returns the same tracker.
  static KWDevice& enableRotation();

  /// The last real orientation; `unknown` until `enableRotation`.
  static DeviceOrientation kwOrientation();

  /// Turn the view so that it stands upright in `kwOrientation`, at once or over 0.3 s. The first follows
  /// only the two portrait orientations. The last is for an interface that never shows upside down: it
  /// turns for landscape only, the way that the portrait orientation seen last calls for.
  static void rotateViewToPortraitOrientation(ui::View& view, bool animated);
  static void rotateViewToAllOrientation(ui::View& view, bool animated);
  static void rotateViewToButUpsidedownOrientation(ui::View& view, bool animated);

  /// Keeps the screen awake. After `enableRotation` this holds against other code that switches the
  /// idle timer on, until `keepIdleTimerEnabled`.
  static void keepIdleTimerDisabled();
  static void keepIdleTimerEnabled();

  /// `portrait` for unknown, face up and face down; any other orientation as it is.
  static DeviceOrientation orientationWithOutFace(DeviceOrientation orientation);

  /// Takes over the device's orientation and announces it, if it is a real one.
  void orientationChanged();

  DeviceOrientation deviceOrientation() const { return deviceOrientation_; }
  void setDeviceOrientation(DeviceOrientation orientation) { deviceOrientation_ = orientation; }

  /// The portrait orientation seen last; `unknown` before the first.
  DeviceOrientation currentPortraitDeviceOrientation() const { return portraitOrientation_; }
  void setCurrentPortraitDeviceOrientation(DeviceOrientation orientation) {
    portraitOrientation_ = orientation;
  }

 private:
  KWDevice();

  void rememberIfPortrait(DeviceOrientation orientation);

  std::atomic<DeviceOrientation> deviceOrientation_;
  std::atomic<DeviceOrientation> portraitOrientation_ = DeviceOrientation::unknown;
  notifications::Subscription orientationReports_;
  notifications::Subscription idleTimerChanges_;
};

}  // namespace talov7
#pragma GCC visibility pop
