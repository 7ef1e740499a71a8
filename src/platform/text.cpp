/*
 * Formats text in two passes, one to measure and one to write, and checks UTF-8 by decoding each
 * sequence in turn.
 */
#include "platform/text.hpp"

#include <bit>
#include <cstdio>

namespace talov7 {

std::string formatText(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = formatTextV(format, arguments);
  va_end(arguments);
  return text;
}

std::string formatTextV(const char* format, std::va_list arguments) {
  // Measuring uses up an argument list, so it gets a copy and the original is left for the writing
  // pass.
  std::va_list forMeasuring;
  va_copy(forMeasuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, forMeasuring);
  va_end(forMeasuring);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  // The extra one is for the terminating null, which lands on the string's own.
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

bool isValidUtf8(std::string_view text) {
  // The smallest code that needs each length: the bytes C0 80 decode to 0, below 0x80, and so are
  // overlong.
  constexpr char32_t kFirstOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead < 0x80 ? 1 : std::countl_one(lead);
    if ((lead & 0xC0) == 0x80 || length > 4 || length > text.size()) return false;
    // Keeps the lead's payload bits: E2 82 AC starts with 2, then becomes 0x82 and finally 0x20AC.
    char32_t code = lead & (0xFF >> length);
    for (const char follower : text.substr(1, length - 1)) {
      if ((follower & 0xC0) != 0x80) return false;
      code = code << 6 | (follower & 0x3F);
    }
    if (code < kFirstOfLength[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace talov7
