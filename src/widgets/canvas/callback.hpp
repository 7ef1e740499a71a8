#pragma once

#include <functional>
#include <utility>

namespace talov7 {

/// Calls the callback, if there is one, through a copy: it may replace itself while it runs.
template <typename... Parameters, typename... Arguments>
void callIfSet(const std::function<void(Parameters...)>& callback, Arguments&&... arguments) {
  if (const auto copy = callback) copy(std::forward<Arguments>(arguments)...);
}

}  // namespace talov7
