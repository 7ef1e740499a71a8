#pragma once

// A product and a sum with one rounding, as the fused multiply-add instruction gives it, also where the
// processor has no such instruction: there `std::fma` would be a library call for every sample.

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/vectorised.hpp"

namespace talov7::isp {

/// Whether the code that includes this is built for a processor with the fused instruction. Kernels built
/// for several widths choose for each width instead, through `vectorisedFused`.
#if defined(__FMA__) || defined(__aarch64__)
constexpr bool kFusedInstruction = true;
#else
constexpr bool kFusedInstruction = false;
#endif

/// `a * b + c` rounded once. Without the instruction: the product of two floats is exact as a double, and
/// their sum, rounded to odd in its last bit, rounds to the same float as the exact sum, subnormals and
/// overflow included. Inline and free of branches, so that a pixel loop pays a few instructions for it.
template <bool kInstruction = kFusedInstruction>
inline float fusedMultiplyAdd(float a, float b, float c) {
  if constexpr (kInstruction) {
    return std::fma(a, b, c);
  } else {
    const double product = double{a} * double{b};
    const double addend = double{c};
    const double sum = product + addend;
    // The sum's rounding error, exactly (two-sum); not a number where an operand is infinite or NaN.
    const double addendPart = sum - product;
    const double error = (product - (sum - addendPart)) + (addend - addendPart);
    // Rounded to odd: an inexact sum is cut toward zero, where it went beyond the exact one, and then takes
    // an odd last bit. Bits and magnitudes rise together. Whole-number steps keep it free of branches, which
    // the sum's last bit, as good as random, would make costly.
    const auto bits = std::bit_cast<std::uint64_t>(sum);
    const auto inexact = static_cast<std::uint64_t>((error > 0) | (error < 0));
    const auto beyond = static_cast<std::uint64_t>((error > 0) != (sum > 0));
    const std::uint64_t odd = (bits - (inexact & beyond)) | inexact;
    return static_cast<float>(std::bit_cast<double>(odd));
  }
}

/// Runs a kernel whose body uses `fusedMultiplyAdd`, compiled for the chosen width: `kWithout` where that
/// width lacks the instruction, as plain x86-64 code does, and `kWith` where it has it, as both vector widths
/// do. They are the same body, with the instruction or without it.
template <auto kWithout, auto kWith, typename... Arguments>
decltype(auto) vectorisedFused(Arguments&&... arguments) {
#ifdef TALOV7_WIDTH_KERNELS
  return byWidth<kWithout, kWith, kWith>(std::forward<Arguments>(arguments)...);
#else
  constexpr auto kKernel = kFusedInstruction ? kWith : kWithout;
  return vectorised<kKernel>(std::forward<Arguments>(arguments)...);
#endif
}

}  // namespace talov7::isp
