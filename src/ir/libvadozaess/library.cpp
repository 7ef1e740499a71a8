/*
 * Defines the library's diagnostic output and gives its version text.
 */
#include "ir/libvadozaess/library.hpp"

namespace talov7::vadozaess {

TALOV7_DEFINE_DIAGNOSTICS(vadoza, void)

const char* vadoza_version() {
  return "libvadozaess 0.8.1";
}

}  // namespace talov7::vadozaess
