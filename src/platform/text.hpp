#pragma once

#include <cstdarg>
#include <string>

namespace talov7 {

/// The text that `printf` would print.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string formatTextV(const char* format, std::va_list arguments);

}  // namespace talov7
