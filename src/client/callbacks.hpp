#pragma once

#include <utility>

#include "talov7/platform/queue.hpp"

namespace talov7 {

/// Calls a host's callback, if it gave one.
template <typename Callback, typename... Arguments>
void callIfGiven(const Callback& callback, const Arguments&... arguments) {
  if (callback) callback(arguments...);
}

/// The same later, on the main queue.
template <typename Callback, typename... Arguments>
void postToMain(Callback callback, const Arguments&... arguments) {
  if (callback)
    Queue::main().async([callback = std::move(callback), arguments...] { callback(arguments...); });
}

}  // namespace talov7
