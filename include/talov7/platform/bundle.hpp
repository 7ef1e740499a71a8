#pragma once

#include <optional>

#include "talov7/platform/files.hpp"

#pragma GCC visibility push(default)
namespace talov7::bundle {

/// The SDK's read-only resource bundle TQBundle.bundle, found relative to the library itself. It is
/// kept once found, and looked for again on every call until then. Any thread.
std::optional<Path> path();

/// Whether the file lies inside the bundle, where nothing may be written or deleted.
bool contains(const Path& file);

}  // namespace talov7::bundle
#pragma GCC visibility pop
