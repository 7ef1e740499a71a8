#pragma once

// The lines that the modules print through the hooks.

#include <string_view>

#include "talov7/isp/core/diagnostics.hpp"

namespace talov7::isp {

// A line's file is its caller's `__builtin_FILE()`, which the build names from the project's root. That name
// is not in the preprocessed text, so a compiler cache cannot tell an object built with it from one built
// without it, and may hand back the latter, directories and all. This header's own name is in that text:
// a source that would hold a directory of the machine does not compile, and never meets a cached one that
// does.
static_assert(std::string_view(__FILE__) == "src/isp/core/report.hpp",
              "sources must be named from the project's root (-fmacro-prefix-map)");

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

/// Prints a debug line whatever the log flags say; `Module::debug` heeds them.
void printDebug(Message message, ...);

}  // namespace talov7::isp
