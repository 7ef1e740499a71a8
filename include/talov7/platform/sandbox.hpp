#pragma once

#include "talov7/platform/files.hpp"

#pragma GCC visibility push(default)
namespace talov7::sandbox {

/// Puts the sandbox, the folder that holds everything the SDK stores, where the host wants it. Call it
/// before anything else; an empty path restores the default.
void setRoot(const Path& root);

/// By default the app's bundle identifier below $XDG_DATA_HOME, or below ~/.local/share.
Path root();

/// Documents: photos, calibration files and logs. Created when missing, like the next two.
Path documents();

/// Library/Caches: where a host may put ISP configuration files of its own.
Path caches();

/// Library/Preferences: the user defaults.
Path preferences();

}  // namespace talov7::sandbox
#pragma GCC visibility pop
