#pragma once

#include "ir/arithmetic.hpp"
#include "platform/diagnostics.hpp"
#include "talov7/ir/ruzuze.hpp"

// Diagnostic lines. With the _IN forms, shared code names the exported function that it serves.
#define RUZUZE_DEBUG_IN(function, ...) \
  TALOV7_DIAGNOSE_AT(ruzuze_debug_print, "libruzuze debug", __FILE_NAME__, function, __VA_ARGS__)
#define RUZUZE_ERROR_IN(function, ...) \
  TALOV7_DIAGNOSE_AT(ruzuze_error_print, "libruzuze error", __FILE_NAME__, function, __VA_ARGS__)
#define RUZUZE_DEBUG(...) RUZUZE_DEBUG_IN(__func__, __VA_ARGS__)
#define RUZUZE_ERROR(...) RUZUZE_ERROR_IN(__func__, __VA_ARGS__)

// Prints an error line and gives `kInvalid`.
#define RUZUZE_FAIL_IN(function, ...) (RUZUZE_ERROR_IN(function, __VA_ARGS__), ::talov7::ir::kInvalid)
#define RUZUZE_FAIL(...) RUZUZE_FAIL_IN(__func__, __VA_ARGS__)

namespace talov7::ruzuze {
using namespace ir;
}  // namespace talov7::ruzuze
