#pragma once

#include <new>
#include <utility>

namespace talov7 {

/// A static object that is never destroyed. Queues keep running while the process exits, so nothing
/// that they reach may have a destructor that runs then:
///
///     static Immortal<Registry> registry;
///     return *registry;
template <typename T>
class Immortal {
 public:
  template <typename... Args>
  explicit Immortal(Args&&... args) : object_(new (storage_) T(std::forward<Args>(args)...)) {}

  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* object_;
};

}  // namespace talov7
