#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "talov7/platform/device.hpp"

#pragma GCC visibility push(default)
namespace talov7::app {

/// What the host says about itself.
struct Info {
  /// Names the default sandbox and the domain of camera errors. The program's name unless set.
  std::string bundleIdentifier;
  std::optional<std::string> displayName;
  std::optional<std::string> version;
  /// With any entry here the stream keeps running in the background.
  std::vector<std::string> backgroundModes;
  /// The host's translations of the SDK's English error texts.
  std::map<std::string, std::string> localizedStrings;
};

/// Call it before anything else. All of this header may be used from any thread; notifications are
/// posted on the calling thread, which should be the main thread.
void setInfo(Info info);
Info info();

/// The host's translation of the text, or else the text.
std::string localizedString(const std::string& text);

inline constexpr const char* kDidEnterBackgroundNotification = "talov7.app.didEnterBackground";
inline constexpr const char* kWillEnterForegroundNotification = "talov7.app.willEnterForeground";

/// The host calls these when it is hidden and shown again; each posts its notification.
void enterBackground();
void enterForeground();

inline constexpr const char* kIdleTimerNotification = "talov7.app.idleTimerChanged";

/// Whether the screen should be kept awake; acting on it is up to the host. Setting it posts the
/// notification.
bool idleTimerDisabled();
void setIdleTimerDisabled(bool disabled);

/// The app-wide choice of light or dark over the device's; `unspecified` follows the device. Setting it
/// posts `device::kInterfaceStyleNotification`.
InterfaceStyle interfaceStyleOverride();
void setInterfaceStyleOverride(InterfaceStyle style);

/// The style to draw in: the override, else the device's, else light.
InterfaceStyle effectiveInterfaceStyle();

}  // namespace talov7::app
#pragma GCC visibility pop
