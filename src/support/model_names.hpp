#pragma once

#include <string_view>

namespace talov7 {

/// The name under which the hardware model is sold, or "Unknown". The text lives for the process.
std::string_view marketingNameOf(std::string_view identifier);

}  // namespace talov7
