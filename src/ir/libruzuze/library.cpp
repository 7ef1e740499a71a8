/*
 * Defines the diagnostics of ruzuze and gives its version text.
 */
#include "ir/libruzuze/library.hpp"

namespace talov7::ruzuze {

TALOV7_DEFINE_DIAGNOSTICS(ruzuze, void)

const char* ruzuze_version() {
  return "libruzuze 0.12.0 alpha";
}

}  // namespace talov7::ruzuze
