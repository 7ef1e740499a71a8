#pragma once

#include "ir/arithmetic.hpp"
#include "platform/diagnostics.hpp"
#include "talov7/ir/vadozaess.hpp"

// Diagnostic lines. With the _IN forms, shared code names the exported function that it serves.
#define VADOZA_DEBUG_IN(function, ...) \
  TALOV7_DIAGNOSE_AT(vadoza_debug_print, "libvadozaess debug", __FILE_NAME__, function, __VA_ARGS__)
#define VADOZA_ERROR_IN(function, ...) \
  TALOV7_DIAGNOSE_AT(vadoza_error_print, "libvadozaess error", __FILE_NAME__, function, __VA_ARGS__)
#define VADOZA_DEBUG(...) VADOZA_DEBUG_IN(__func__, __VA_ARGS__)
#define VADOZA_ERROR(...) VADOZA_ERROR_IN(__func__, __VA_ARGS__)

// Prints an error line and gives `kInvalid`.
#define VADOZA_FAIL_IN(function, ...) (VADOZA_ERROR_IN(function, __VA_ARGS__), ::talov7::ir::kInvalid)
#define VADOZA_FAIL(...) VADOZA_FAIL_IN(__func__, __VA_ARGS__)

namespace talov7::vadozaess {
using namespace ir;
}  // namespace talov7::vadozaess
