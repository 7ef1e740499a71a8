#include "talov7/platform/accessory.hpp"

#include <algorithm>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7::accessories {
namespace {

using List = std::vector<std::shared_ptr<Accessory>>;

Guarded<List>& pluggedIn() {
  static Immortal<Guarded<List>> list;
  return *list;
}

}  // namespace

void connect(const std::shared_ptr<Accessory>& accessory) {
  const bool added = pluggedIn().with([&](List& list) {
    if (!accessory || std::find(list.begin(), list.end(), accessory) != list.end()) return false;
    list.push_back(accessory);
    return true;
  });
  if (added) notifications::post(kDidConnectNotification, accessory);
}

void disconnect(const std::shared_ptr<Accessory>& accessory) {
  const bool removed = pluggedIn().with([&](List& list) { return std::erase(list, accessory) > 0; });
  if (removed) notifications::post(kDidDisconnectNotification, accessory);
}

std::vector<std::shared_ptr<Accessory>> connected() {
  return pluggedIn().get();
}

}  // namespace talov7::accessories
