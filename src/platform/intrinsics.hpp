#pragma once

// The x86 intrinsics of the kernels written by hand for a width (see `platform/vectorised.hpp`).

#include "platform/vectorised.hpp"

#if defined(TALOV7_EMULATED_VECTORS)
// Portable code in place of the instructions, which the build that defines this supplies.
#include "emulated_intrinsics.hpp"
#elif defined(TALOV7_WIDTH_KERNELS)
// GCC 12 takes the undefined vector that the 512-bit intrinsics hand to their masked forms for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
