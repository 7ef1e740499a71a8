/*
 * Creates the client's services on demand and keeps one of each kind in a table indexed by service
 * type. Lookups, releases and clearing go through the manager's queue, so two threads asking for
 * the same service get the same object. An empty slot holds std::monostate, and the next request
 * fills it. Two helpers report the process's processor and memory use.
 */
#include "talov7/client/service_manager.hpp"

#include <cinttypes>
#include <utility>

#include "talov7/client/camera_service.hpp"
#include "talov7/client/setting_service.hpp"
#include "talov7/client/temp_resolve_service.hpp"
#include "talov7/media/photo_library_service.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/device.hpp"

namespace talov7 {
namespace {

KWService make(KWServiceType type) {
  switch (type) {
    case KWServiceType::photoLibrary:
      return std::make_shared<KWPhotoLibraryService>();
    case KWServiceType::setting:
      return std::make_shared<KWSettingService>();
    case KWServiceType::camera:
      return std::make_shared<KWCameraService>();
    case KWServiceType::tempResolve:
      return KWTempResolveService::make();
  }
  // Reached for a value that is none of the enumerators; the caller then gets an empty service.
  return std::monostate();
}

std::size_t slotOf(KWServiceType type) {
  return static_cast<std::size_t>(type);
}

}  // namespace

KWServiceManager::KWServiceManager() {
  caches_.fill(std::monostate());
}

KWServiceManager& KWServiceManager::manager() {
  // Allocated once and never destroyed, so it stays usable while other static objects are being
  // torn down at exit.
  static auto* const instance = new KWServiceManager;
  return *instance;
}

KWService KWServiceManager::serviceWithType(KWServiceType type) {
  KWServiceManager& self = manager();
  KWService found = std::monostate();
  if (slotOf(type) >= self.caches_.size()) return found;
  // Calls nest here: holds() syncs on the same queue, and building the temperature service asks
  // the manager for the camera service.
  self.queue_.sync([&] {
    if (!self.holds(type)) self.caches_[slotOf(type)] = make(type);
    found = self.caches_[slotOf(type)];
  });
  return found;
}

void KWServiceManager::registerEventWithType(KWServiceType type) {
  serviceWithType(type);
}

bool KWServiceManager::holds(KWServiceType type) const {
  bool held = false;
  // Indexes without a range check, so callers must have checked the type against the table size.
  queue_.sync([&] { held = !std::holds_alternative<std::monostate>(caches_[slotOf(type)]); });
  return held;
}

bool KWServiceManager::releaseInstanceByType(KWServiceType type) {
  if (slotOf(type) >= caches_.size()) return false;
  // Drops only the table's reference. Whoever still holds the service keeps it alive, and the next
  // request makes a second, fresh one.
  queue_.sync([&] { caches_[slotOf(type)] = std::monostate(); });
  return true;
}

void KWServiceManager::clear() {
  KWServiceManager& self = manager();
  self.queue_.sync([&] { self.caches_.fill(std::monostate()); });
}

double KWServiceManager::getCpuUsage() {
  // -1 stands for an unreadable value, as 0 is a valid load.
  return device::cpuUsage().value_or(-1);
}

std::int64_t KWServiceManager::memoryUsage() {
  const std::optional<std::int64_t> bytes = device::memoryUsage();
  if (bytes) {
    console::log("Memory in use (in bytes): %" PRId64, *bytes);
  } else {
    console::log("Error with task_info(): %s", "the process's statistics cannot be read");
  }
  // A failed reading is logged and returned as 0.
  return bytes.value_or(0);
}

}  // namespace talov7
