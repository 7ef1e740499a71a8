/*
 * Formats library messages for the console, cut to a buffer size, and points each library's hooks
 * at their printing or silent functions.
 */
#include "platform/diagnostics.hpp"

#include <string>
#include <string_view>

#include "platform/text.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::diagnostics {

void printCut(std::size_t size, const char* format, std::va_list arguments) {
  if (format == nullptr || !console::enabled()) return;
  const std::string line = formatTextV(format, arguments);
  // One byte is kept for the terminator: a size of 200 passes at most 199 characters.
  console::write(std::string_view(line).substr(0, size - 1));
}

void selectLevel(std::int32_t level, const Channel& debug, const Channel& error) {
  constexpr std::int32_t kEverything = 0;
  constexpr std::int32_t kErrorsOnly = 1;
  debug.hook = level == kEverything ? debug.printing : debug.silent;
  error.hook = level == kEverything || level == kErrorsOnly ? error.printing : error.silent;
}

}  // namespace talov7::diagnostics
