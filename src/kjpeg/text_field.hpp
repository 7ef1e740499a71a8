#pragma once

// UTF-8 texts in the record's fixed fields.

#include <cstddef>
#include <string>
#include <string_view>

#include "talov7/kjpeg/record.hpp"

namespace talov7::kjpeg {

/// Up to the first zero byte, and never beyond the field.
std::string textOf(const TextField& field);

/// Stores the whole characters that fit before a terminator, and clears the rest of the field.
void storeText(TextField& field, std::string_view text);

/// Whether the byte continues a character.
constexpr bool isContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool isUtf8(std::string_view text);

}  // namespace talov7::kjpeg
