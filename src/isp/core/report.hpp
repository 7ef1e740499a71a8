#pragma once

// The lines that the modules print through the hooks.

#include <string>

#include "talov7/isp/core/diagnostics.hpp"

namespace talov7::isp {

// A line's file is its caller's `__builtin_FILE()`. However the build names it, a line prints the file alone.

/// The place that a line names: by default that of the caller.
struct Where {
  explicit constexpr Where(const char* step = __builtin_FUNCTION(), const char* source = __builtin_FILE(),
                           int number = __builtin_LINE())
      : function(step), file(source), line(number) {}

  const char* function;
  const char* file;
  int line;
};

/// A `printf` format without the line end, and its place. `{"text", "step"}` names another function than the
/// caller's.
struct Message {
  constexpr Message(const char* text, const char* step = __builtin_FUNCTION(),
                    const char* source = __builtin_FILE(), int number = __builtin_LINE())
      : format(text), where(step, source, number) {}
  constexpr Message(const char* text, Where place) : format(text), where(place) {}

  const char* format;
  Where where;
};

/// Prints an error line and gives -1.
int fail(Message message, ...);

/// The text of the last line that `fail` printed, or would have printed, on this thread since the last call;
/// empty if none.
std::string takeLastFailure();

/// Prints a debug line whatever the log flags say; `Module::debug` heeds them.
void printDebug(Message message, ...);

}  // namespace talov7::isp
