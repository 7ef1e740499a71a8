#pragma once

#include "ir/arithmetic.hpp"
#include "platform/diagnostics.hpp"
#include "talov7/ir/rirudov.hpp"

/// Prints an error line and gives `kInvalid`. Shared code names the exported `function` that it serves.
#define RIRUDOV_FAIL_IN(function, ...)                                                                \
  (TALOV7_DIAGNOSE_AT(rirudov_error_print, "librirudov error", __FILE_NAME__, function, __VA_ARGS__), \
   ::talov7::ir::kInvalid)

#define RIRUDOV_FAIL(...) RIRUDOV_FAIL_IN(__func__, __VA_ARGS__)

namespace talov7::rirudov {
using namespace ir;
}  // namespace talov7::rirudov
