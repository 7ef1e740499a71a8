#pragma once

#include "talov7/platform/files.hpp"

namespace talov7::files {

/// Removes the temporaries that `replace` left in the folder and below it when their process ended midway.
/// Those of a process that still writes them stay. Any thread.
void sweepTemporaries(const Path& folder);

}  // namespace talov7::files
