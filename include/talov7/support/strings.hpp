#pragma once

#include <optional>
#include <string>
#include <string_view>

// Operations on UTF-8 text. Any thread.

#pragma GCC visibility push(default)
namespace talov7 {

/// Whether the text will do as a name that a user gives: 1 to 16 characters, each an ASCII letter or
/// digit, a Chinese character, a space or common punctuation of either script. No slash, quote or emoji.
bool checkNameValidate(std::string_view name);

/// The text up to and including its last dot; nothing when it has none.
std::optional<std::string> fileNameWithoutExtension(std::string_view name);

/// The MD5 digest of the text up to its first zero byte, as 32 upper-case hexadecimal digits.
std::string MD5String(std::string_view text);

}  // namespace talov7
#pragma GCC visibility pop
