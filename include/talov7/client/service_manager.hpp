#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>

#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

class KWPhotoLibraryService;
class KWSettingService;
class KWCameraService;
class KWTempResolveService;

enum class KWServiceType : std::uint64_t { photoLibrary = 0, setting = 1, camera = 2, tempResolve = 3 };

/// A service, in the order of the types; the last alternative stands for none.
using KWService =
    std::variant<std::shared_ptr<KWPhotoLibraryService>, std::shared_ptr<KWSettingService>,
                 std::shared_ptr<KWCameraService>, std::shared_ptr<KWTempResolveService>, std::monostate>;

/// Holds one instance of each service, made on the first request. Any thread.
class KWServiceManager {
 public:
  static KWServiceManager& manager();

  /// None for an unknown type.
  static KWService serviceWithType(KWServiceType type);

  /// The same by class: `KWServiceManager::service<KWCameraService>()`.
  template <typename Service>
  static std::shared_ptr<Service> service() {
    return std::get<std::shared_ptr<Service>>(serviceWithType(typeOf<Service>()));
  }

  /// Makes the service now, if it is not there yet.
  static void registerEventWithType(KWServiceType type);

  template <typename Service>
  static bool hasInstanceForClass() {
    return manager().holds(typeOf<Service>());
  }

  /// Drops a service, or all of them: who holds one keeps it, and the next request makes a new one. False for
  /// an unknown type.
  bool releaseInstanceByType(KWServiceType type);
  static void clear();

  /// The process's CPU use since the previous call, in percent of one core; -1 when it cannot be read.
  static double getCpuUsage();

  /// The process's resident memory in bytes; 0 when it cannot be read.
  static std::int64_t memoryUsage();

 private:
  KWServiceManager();

  template <typename Service>
  static KWServiceType typeOf() {
    return static_cast<KWServiceType>(KWService(std::shared_ptr<Service>()).index());
  }

  bool holds(KWServiceType type) const;

  /// The cache's lock. A queue is re-entrant, as it must be: one service asks for another while it is made.
  const Queue queue_ = Queue::serial("KWServiceManager");
  std::array<KWService, std::variant_size_v<KWService> - 1> caches_;
};

}  // namespace talov7
#pragma GCC visibility pop
