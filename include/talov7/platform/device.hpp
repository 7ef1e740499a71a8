#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "talov7/platform/geometry.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

enum class DeviceOrientation {
  unknown = 0,
  portrait = 1,
  portraitUpsideDown = 2,
  landscapeLeft = 3,
  landscapeRight = 4,
  faceUp = 5,
  faceDown = 6,
};

enum class InterfaceStyle { unspecified = 0, light = 1, dark = 2 };

/// The state of the machine, as far as the host feeds it. Any thread; notifications are posted on the
/// calling thread, which should be the main thread.
namespace device {

/// The hardware model identifier; the machine field of `uname` unless set.
std::string model();
void setModel(std::string model);

/// The operating system's release.
std::string systemVersion();

/// A language tag such as "en-US" or "zh-Hans-CN"; taken from the locale variables unless set.
std::string preferredLanguage();
void setPreferredLanguage(std::string tag);

struct Screen {
  Size size{390, 844};     ///< In points.
  double scale = 1;        ///< Pixels per point.
  double safeAreaTop = 0;  ///< Points at the top that the system covers.
};

Screen screen();
void setScreen(const Screen& screen);

inline constexpr const char* kOrientationNotification = "talov7.device.orientationChanged";

/// `unknown` until set. Setting it posts the notification, also when it stays the same.
DeviceOrientation orientation();
void setOrientation(DeviceOrientation orientation);

inline constexpr const char* kInterfaceStyleNotification = "talov7.device.interfaceStyleChanged";

/// The desktop's light or dark look; `unspecified` until set. Setting it posts the notification.
InterfaceStyle interfaceStyle();
void setInterfaceStyle(InterfaceStyle style);

/// This process's CPU use since the previous call (at first: since its start), in percent of one core.
std::optional<double> cpuUsage();

/// This process's resident memory in bytes.
std::optional<std::int64_t> memoryUsage();

}  // namespace device

}  // namespace talov7
#pragma GCC visibility pop
