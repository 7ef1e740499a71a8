#pragma once

#include <memory>
#include <utility>

#pragma GCC visibility push(default)
namespace talov7::ui {

/// A pointer that turns null when its object is destroyed. Main thread.
template <typename T>
class Link {
 public:
  Link() = default;
  explicit Link(std::weak_ptr<T> target) : target_(std::move(target)) {}

  T* get() const { return target_.lock().get(); }

 private:
  std::weak_ptr<T> target_;
};

/// A member that hands out links to its owner. Unlike `weak_from_this` it works inside the constructor, and
/// however the owner is stored.
template <typename T>
class Anchor {
 public:
  /// The pointer shares a token's lifetime. Owning the owner itself would take over its `shared_from_this`.
  explicit Anchor(T* owner) : owner_(std::make_shared<char>(), owner) {}
  Anchor(const Anchor&) = delete;
  Anchor& operator=(const Anchor&) = delete;

  Link<T> link() const { return Link<T>(owner_); }

 private:
  std::shared_ptr<T> owner_;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
