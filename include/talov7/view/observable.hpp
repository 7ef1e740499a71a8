#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talov7/platform/notifications.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// Base of a model whose fields can be watched by name. Main thread.
class Observable {
 public:
  struct Change {
    std::string_view keyPath;
    std::any oldValue;
    std::any newValue;
  };
  using Observer = std::function<void(const Change&)>;

  Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  virtual ~Observable() = default;

  /// Calls the observer after every write of the field, also of the same value, for as long as the
  /// subscription lives. An observer may write, observe, drop subscriptions and destroy the model.
  [[nodiscard]] notifications::Subscription observe(std::string keyPath, Observer observer);

 protected:
  /// Writes the field and tells its observers.
  template <typename T>
  void assign(std::string_view keyPath, T& field, T value) {
    T old = std::exchange(field, std::move(value));
    notify({keyPath, std::move(old), field});
  }

  /// For changes that are not a plain write, such as one inside a nested model ("child.field").
  void notify(const Change& change) const;

 private:
  struct Registration;

  std::vector<std::weak_ptr<Registration>> registrations_;
};

}  // namespace talov7::ui
#pragma GCC visibility pop
