#pragma once

#include <atomic>

#pragma GCC visibility push(default)
namespace talov7 {

/// Takes one diagnostic line of a plain-function library, in the manner of `printf`.
using PrintFunction = void (*)(const char* format, ...);

/// Where a library sends its lines. A host may store a function of its own, never null, from any thread;
/// it is called on the thread that has something to report.
using PrintHook = std::atomic<PrintFunction>;

}  // namespace talov7
#pragma GCC visibility pop
