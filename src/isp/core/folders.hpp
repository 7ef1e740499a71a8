#pragma once

#include <string>

#include "talov7/platform/files.hpp"

namespace talov7::isp {

/// Where `ISPCalSandBoxDir` makes the user calibration folder of a gain, whether or not it can: what a table
/// that cannot be saved there is named by.
Path ispCalFolder(bool gainHigh, const std::string& productName);

}  // namespace talov7::isp
