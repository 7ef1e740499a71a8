#include "talov7/platform/app.hpp"

#include <atomic>
#include <cerrno>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7::app {
namespace {

std::atomic<bool> screenKeptAwake = false;
std::atomic<InterfaceStyle> styleOverride = InterfaceStyle::unspecified;

Guarded<Info>& hostInfo() {
  static Immortal<Guarded<Info>> info;
  return *info;
}

}  // namespace

void setInfo(Info info) {
  hostInfo().set(std::move(info));
}

Info info() {
  Info current = hostInfo().get();
  if (current.bundleIdentifier.empty()) current.bundleIdentifier = program_invocation_short_name;
  return current;
}

std::string localizedString(const std::string& text) {
  return hostInfo().with([&](const Info& current) {
    const auto translation = current.localizedStrings.find(text);
    return translation == current.localizedStrings.end() ? text : translation->second;
  });
}

void enterBackground() {
  notifications::post(kDidEnterBackgroundNotification);
}

void enterForeground() {
  notifications::post(kWillEnterForegroundNotification);
}

bool idleTimerDisabled() {
  return screenKeptAwake;
}

void setIdleTimerDisabled(bool disabled) {
  screenKeptAwake = disabled;
  notifications::post(kIdleTimerNotification);
}

InterfaceStyle interfaceStyleOverride() {
  return styleOverride;
}

void setInterfaceStyleOverride(InterfaceStyle style) {
  styleOverride = style;
  notifications::post(device::kInterfaceStyleNotification);
}

InterfaceStyle effectiveInterfaceStyle() {
  for (const InterfaceStyle style : {interfaceStyleOverride(), device::interfaceStyle()}) {
    if (style != InterfaceStyle::unspecified) return style;
  }
  return InterfaceStyle::light;
}

}  // namespace talov7::app
