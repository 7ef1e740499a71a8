#pragma once

#include <mutex>
#include <utility>

namespace talov7 {

/// A value that several threads share, with the mutex that guards it.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  /// The old value is destroyed outside the lock.
  void set(T value) {
    std::lock_guard lock(mutex_);
    std::swap(value_, value);
  }

  /// Calls `use` with the value under the lock and returns its result.
  template <typename Use>
  auto with(Use&& use) {
    std::lock_guard lock(mutex_);
    return use(value_);
  }

  template <typename Use>
  auto with(Use&& use) const {
    std::lock_guard lock(mutex_);
    return use(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace talov7
