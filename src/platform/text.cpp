#include "platform/text.hpp"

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
  std::va_list forMeasuring;
  va_copy(forMeasuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, forMeasuring);
  va_end(forMeasuring);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace talov7
