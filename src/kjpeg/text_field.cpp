/*
 * Moves text between strings and the record's fixed fields, and checks UTF-8. storeText does not
 * validate: it only avoids cutting a character in two, which relies on its input being valid.
 */
#include "kjpeg/text_field.hpp"

#include <algorithm>
#include <bit>

namespace talov7::kjpeg {

std::string textOf(const TextField& field) {
  return {field, std::find(std::begin(field), std::end(field), '\0')};
}

void storeText(TextField& field, std::string_view text) {
  std::size_t size = std::min(text.size(), sizeof field - 1);
  while (size > 0 && size < text.size() && isContinuation(text[size])) --size;
  // Clearing to the end keeps remains of a longer earlier text out of the file.
  std::fill(std::copy_n(text.data(), size, field), std::end(field), '\0');
}

bool isUtf8(std::string_view text) {
  // The first code point that needs 2, 3 and 4 bytes; a longer form than needed is not valid.
  constexpr char32_t kFirstOfLength[] = {0x80, 0x800, 0x10000};
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = std::countl_one(lead);
    if (length == 1 || length > std::min<std::size_t>(4, text.size())) return false;
    // Keeps the lead byte's payload bits: for E2 82 AC the mask is 0x0F, and the code becomes
    // 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      if (!isContinuation(text[i])) return false;
      code = code << 6 | (text[i] & 0x3F);
    }
    const bool isSurrogate = code >= 0xD800 && code <= 0xDFFF;
    if (length > 0 && (code < kFirstOfLength[length - 2] || isSurrogate || code > 0x10FFFF)) return false;
    // ASCII has length 0 here but still uses up one byte.
    text.remove_prefix(std::max<std::size_t>(length, 1));
  }
  return true;
}

}  // namespace talov7::kjpeg
