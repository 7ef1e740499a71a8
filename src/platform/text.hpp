#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace talov7 {

/// The text that `printf` would print.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string formatTextV(const char* format, std::va_list arguments);

/// False for a broken or overlong sequence, a surrogate and a code above U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace talov7
