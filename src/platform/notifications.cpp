/*
 * Delivers posted information to the handlers of a name, on the poster's thread and in the order
 * in which they subscribed. The table holds weak pointers, so releasing a subscription is what
 * ends it.
 */
#include "talov7/platform/notifications.hpp"

#include <map>
#include <vector>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"

namespace talov7::notifications {
namespace {

// A subscription owns its handler; the centre only remembers where it is.
using Handlers = std::vector<std::weak_ptr<Handler>>;
using Table = std::map<std::string, Handlers, std::less<>>;

Guarded<Table>& centre() {
  static Immortal<Guarded<Table>> table;
  return *table;
}

}  // namespace

Subscription observe(std::string name, Handler handler) {
  if (!handler) return nullptr;
  auto subscription = std::make_shared<Handler>(std::move(handler));
  centre().with([&](Table& table) {
    Handlers& handlers = table[std::move(name)];
    // Expired entries are cleared only here, when the same name gains another observer.
    std::erase_if(handlers, [](const auto& entry) { return entry.expired(); });
    handlers.push_back(subscription);
  });
  return subscription;
}

void post(std::string_view name, const std::any& info) {
  // Works on a copy, so that a handler may itself observe or post.
  const Handlers handlers = centre().with([&](const Table& table) {
    const auto entry = table.find(name);
    return entry == table.end() ? Handlers() : entry->second;
  });
  for (const auto& entry : handlers) {
    // The locked pointer keeps the handler alive during its call, even if its subscription is
    // released meanwhile.
    if (const auto handler = entry.lock()) (*handler)(info);
  }
}

}  // namespace talov7::notifications
