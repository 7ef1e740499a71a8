/*
 * Defines the diagnostics of rirudov and gives its version text.
 */
#include "ir/librirudov/library.hpp"

namespace talov7::rirudov {

TALOV7_DEFINE_DIAGNOSTICS(rirudov, void)

const char* rirudov_version() {
  return "librirudov 0.3.0";
}

}  // namespace talov7::rirudov
