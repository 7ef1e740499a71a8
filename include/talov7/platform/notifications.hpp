#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)
namespace talov7::notifications {

/// Takes what the poster attached, which each notification's name describes.
using Handler = std::function<void(const std::any& info)>;

/// Keeps a handler registered for as long as it, or a copy of it, lives.
using Subscription = std::shared_ptr<void>;

/// Calls the handler for every notification of that name, on the posting thread. Any thread.
[[nodiscard]] Subscription observe(std::string name, Handler handler);

/// Calls the handlers of that name in the order of their registration and returns after the last. A
/// handler may post, observe and drop subscriptions.
void post(std::string_view name, const std::any& info = {});

}  // namespace talov7::notifications
#pragma GCC visibility pop
