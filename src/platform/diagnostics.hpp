#pragma once

// The diagnostics of the plain-function libraries: two print hooks each, and lines of the form
// "<tag> error [file:line/function] message".

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "talov7/platform/print_hook.hpp"

namespace talov7::diagnostics {

/// The size of a line buffer, terminator included.
constexpr std::size_t kLineSize = 200;

/// Prints on the console as much of the text as fits a buffer of `size` bytes.
[[gnu::format(printf, 2, 0)]] void printCut(std::size_t size, const char* format, std::va_list arguments);

/// A hook with the two functions that a log level chooses from.
struct Channel {
  PrintHook& hook;
  PrintFunction printing;
  PrintFunction silent;
};

/// Level 0 prints everything, 1 errors only, any other value nothing.
void selectLevel(std::int32_t level, const Channel& debug, const Channel& error);

/// The type lets the compiler check the arguments against the format.
using CheckedPrint [[gnu::format(printf, 1, 2)]] = void (*)(const char* format, ...);

}  // namespace talov7::diagnostics

/// Sends "<prefix> [<file>:<line>/<function>] <message>\n" to a hook. `prefix` and `format` are literals.
#define TALOV7_DIAGNOSE_AT(hook, prefix, file, function, format, ...)                       \
  static_cast<::talov7::diagnostics::CheckedPrint>((hook).load(std::memory_order_acquire))( \
      prefix " [%s:%d/%s] " format "\n", file, __LINE__, function __VA_OPT__(, ) __VA_ARGS__)

/// The same under the base name of this source file and the name of this function.
#define TALOV7_DIAGNOSE(hook, prefix, ...) \
  TALOV7_DIAGNOSE_AT(hook, prefix, __FILE_NAME__, __func__, __VA_ARGS__)

/// Defines a library's printing function, with a line buffer of `size` bytes.
#define TALOV7_DEFINE_PRINTING(name, size)                    \
  void name(const char* format, ...) {                        \
    std::va_list arguments;                                   \
    va_start(arguments, format);                              \
    ::talov7::diagnostics::printCut(size, format, arguments); \
    va_end(arguments);                                        \
  }

/// Defines `<library>_debug_info`, `_error_info`, `_debug_void`, `_error_void`, `_log_register` and the
/// hooks `_debug_print` and `_error_print`, which start with the `info` or the `void` pair.
#define TALOV7_DEFINE_DIAGNOSTICS(library, start)                                                            \
  TALOV7_DEFINE_PRINTING(library##_debug_info, ::talov7::diagnostics::kLineSize)                             \
  TALOV7_DEFINE_PRINTING(library##_error_info, ::talov7::diagnostics::kLineSize)                             \
  void library##_debug_void(const char*, ...) {}                                                             \
  void library##_error_void(const char*, ...) {}                                                             \
  constinit ::talov7::PrintHook library##_debug_print{library##_debug_##start};                              \
  constinit ::talov7::PrintHook library##_error_print{library##_error_##start};                              \
  void library##_log_register(std::int32_t level) {                                                          \
    ::talov7::diagnostics::selectLevel(level,                                                                \
                                       {library##_debug_print, library##_debug_info, library##_debug_void},  \
                                       {library##_error_print, library##_error_info, library##_error_void}); \
  }
