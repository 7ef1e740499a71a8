#pragma once

#include "talov7/platform/error.hpp"

namespace talov7 {

/// Leaves the kit's error for the code in `error`, or clears it for success. Returns the code.
int reportCameraResult(int code, ErrorOut error);

}  // namespace talov7
