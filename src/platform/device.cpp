/*
 * Answers questions about the machine and the process. Model, language, screen, orientation and
 * style live in one shared state that hosts may overwrite from any thread; the system version, CPU
 * load and memory are asked of the system on each call. Setting the orientation or the style also
 * posts a notification.
 */
#include "talov7/platform/device.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <utility>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7::device {
namespace {

utsname systemNames() {
  utsname names{};
  uname(&names);
  return names;
}

/// "de_DE.UTF-8" becomes "de-DE". Chinese gets its script, which a locale name only implies.
std::string languageOfLocale(std::string locale) {
  // Cuts off the encoding and the modifier; without either, find_first_of gives npos and the whole
  // name stays.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return "en";
  std::replace(locale.begin(), locale.end(), '_', '-');
  if (locale == "zh" || locale.starts_with("zh-")) {
    const bool traditional = locale == "zh-TW" || locale == "zh-HK" || locale == "zh-MO";
    // "zh_TW.UTF-8" arrives here as "zh-TW" and becomes "zh-Hant-TW"; a bare "zh" becomes
    // "zh-Hans".
    locale.insert(2, traditional ? "-Hant" : "-Hans");
  }
  return locale;
}

std::string languageOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* locale = std::getenv(name);
    // The first variable that is set and not empty decides, even when it says "C", which gives
    // "en".
    if (locale != nullptr && *locale != '\0') return languageOfLocale(locale);
  }
  return "en";
}

// The initial values are taken once, so a later change of the environment variables does not show.
struct State {
  Guarded<std::string> model{systemNames().machine};
  Guarded<std::string> language{languageOfEnvironment()};
  Guarded<Screen> screen;
  std::atomic<DeviceOrientation> orientation = DeviceOrientation::unknown;
  std::atomic<InterfaceStyle> style = InterfaceStyle::unspecified;
};

State& state() {
  static Immortal<State> instance;
  return *instance;
}

/// CPU time against real time: driven time would make the ratio meaningless.
struct CpuSample {
  std::chrono::steady_clock::time_point taken = std::chrono::steady_clock::now();
  std::clock_t used = std::clock();
};

Immortal<Guarded<CpuSample>> lastCpuSample;

}  // namespace

std::string model() {
  return state().model.get();
}

void setModel(std::string model) {
  state().model.set(std::move(model));
}

std::string systemVersion() {
  return systemNames().release;
}

std::string preferredLanguage() {
  return state().language.get();
}

void setPreferredLanguage(std::string tag) {
  state().language.set(std::move(tag));
}

Screen screen() {
  return state().screen.get();
}

void setScreen(const Screen& screen) {
  state().screen.set(screen);
}

DeviceOrientation orientation() {
  return state().orientation;
}

void setOrientation(DeviceOrientation orientation) {
  // Stored before the post, so that an observer that asks for the orientation gets the new one.
  state().orientation = orientation;
  notifications::post(kOrientationNotification);
}

InterfaceStyle interfaceStyle() {
  return state().style;
}

void setInterfaceStyle(InterfaceStyle style) {
  state().style = style;
  notifications::post(kInterfaceStyleNotification);
}

// The load since the previous call, or since the first sample was made at start-up. 0.5 s of CPU
// time over 2 s gives 25, and several busy threads can exceed 100. The lock keeps concurrent
// callers from mixing their samples, but each call shortens the interval of the next one.
std::optional<double> cpuUsage() {
  return lastCpuSample->with([](CpuSample& last) -> std::optional<double> {
    const CpuSample now;
    // Returns before the exchange, so a failed reading leaves the last good sample in place.
    if (now.used == static_cast<std::clock_t>(-1)) return std::nullopt;
    const CpuSample before = std::exchange(last, now);
    const double elapsed = std::chrono::duration<double>(now.taken - before.taken).count();
    const double used = static_cast<double>(now.used - before.used) / CLOCKS_PER_SEC;
    return elapsed > 0 ? 100 * used / elapsed : 0;
  });
}

std::optional<std::int64_t> memoryUsage() {
  std::ifstream statistics("/proc/self/statm");
  std::int64_t mappedPages = 0;
  std::int64_t residentPages = 0;
  if (!(statistics >> mappedPages >> residentPages)) return std::nullopt;
  // The file counts in pages: 1000 resident pages of 4096 bytes give 4096000.
  return residentPages * sysconf(_SC_PAGESIZE);
}

}  // namespace talov7::device
