#pragma once

#include <string>
#include <string_view>

#include "talov7/platform/value.hpp"

#pragma GCC visibility push(default)
namespace talov7::user_defaults {

/// The value kept under the key in the sandbox, across restarts. It is null when there is none, also
/// when the defaults file is damaged. Any thread.
Value get(std::string_view key);

/// Stores the value, or removes the key for the null value, and writes the file through without waiting
/// for another process: while one holds the file's lock, the value is written as soon as it lets go, and
/// at the latest when this process ends, which waits a few seconds for it at most. False, with a line on
/// the console, when the file could not be written; the value then stays in memory and is written with a
/// later setting or at the end. The value is read back at once either way. Any thread.
bool set(const std::string& key, Value value);

}  // namespace talov7::user_defaults
#pragma GCC visibility pop
