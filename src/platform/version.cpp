/*
 * Defines the version string and number from two macros.
 */
#include "talov7/platform/version.hpp"

namespace talov7 {

const char TALOV7SDKVersionString[] = TALOV7_VERSION;
const double TALOV7SDKVersionNumber = TALOV7_VERSION_NUMBER;

}  // namespace talov7
