#pragma once

#include <string>
#include <string_view>

#include "talov7/platform/value.hpp"

#pragma GCC visibility push(default)
namespace talov7::user_defaults {

/// The value kept under the key in the sandbox, across restarts. It is null when there is none, also
/// when the defaults file is damaged. Any thread.
Value get(std::string_view key);

/// Stores the value, or removes the key for the null value, and writes the file through. False when the
/// file could not be written; the value then lasts only as long as the process. Any thread.
bool set(const std::string& key, Value value);

}  // namespace talov7::user_defaults
#pragma GCC visibility pop
