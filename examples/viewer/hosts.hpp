#pragma once

// The two ways to put the viewer in front of a user. Both throw `std::runtime_error` when they cannot.

#include <talov7/platform/files.hpp>

namespace viewer {

/// Shows it in a desktop window until that is closed.
void runInWindow();

/// Draws one item of each kind, as a user would, and writes the screen as a PNG. Needs no display.
void takeScreenshot(const talov7::Path& file);

}  // namespace viewer
