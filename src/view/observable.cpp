#include "talov7/view/observable.hpp"

namespace talov7::ui {

struct Observable::Registration {
  std::string keyPath;
  Observer observer;
};

notifications::Subscription Observable::observe(std::string keyPath, Observer observer) {
  std::erase_if(registrations_, [](const auto& registration) { return registration.expired(); });
  auto registration = std::make_shared<Registration>(Registration{std::move(keyPath), std::move(observer)});
  registrations_.push_back(registration);
  return registration;
}

void Observable::notify(const Change& change) const {
  for (const auto& entry : std::vector(registrations_)) {
    const auto registration = entry.lock();
    if (registration && registration->keyPath == change.keyPath && registration->observer) {
      registration->observer(change);
    }
  }
}

}  // namespace talov7::ui
