#pragma once

// Pixel kernels compiled for several vector widths, of which `kernelWidth()` chooses one at each call.
//
// A kernel's body is an ordinary function, marked `TALOV7_VECTORISED`, and its callers run it through
// `vectorised<kernel>(arguments...)`. That stamps a copy of the body for each width, with everything that it
// calls inlined (`gnu::flatten`), and switches on the chosen width. What the body calls must be inline to
// share the gain. Where no compiler finds the instructions, a kernel is written by hand under `TALOV7_AVX2`
// or `TALOV7_AVX512` with the intrinsics of `platform/intrinsics.hpp`, and `byWidth` runs a body for each
// width: the portable one, or one that calls those kernels. A kernel of 256-bit vectors also serves the
// processors of 512-bit ones, compiled for them.
//
// Which builds have which widths:
// - GCC on x86-64, sanitised builds too: plain, AVX2 and AVX-512. The choice is an ordinary call, so the
//   sanitisers see every width that the processor runs.
// - Clang, which only checks and fuzzes the code, and ARM64, whose vectors are always there: the portable
//   kernels alone, built for the target's own vectors.
// - `TALOV7_EMULATED_VECTORS`, which only tests define: every width, its intrinsics in portable code and no
//   target attributes, so that any processor runs the hand-written kernels of every width.

#include <utility>

#include "platform/kernel_width.hpp"

/// Marks the body of a kernel that `vectorised` runs at each width.
#define TALOV7_VECTORISED

#if defined(TALOV7_EMULATED_VECTORS)
#define TALOV7_WIDTH_KERNELS 1
#define TALOV7_AVX2
#define TALOV7_AVX512
#elif defined(__x86_64__) && !defined(__clang__)
#define TALOV7_WIDTH_KERNELS 1
#define TALOV7_AVX2 [[gnu::target("arch=x86-64-v3")]]
#define TALOV7_AVX512 [[gnu::target("arch=x86-64-v4")]]
#endif

namespace talov7 {

#ifdef TALOV7_WIDTH_KERNELS

namespace widths {

template <auto kKernel, typename... Arguments>
[[gnu::flatten]] decltype(auto) plain(Arguments&&... arguments) {
  return kKernel(std::forward<Arguments>(arguments)...);
}

template <auto kKernel, typename... Arguments>
TALOV7_AVX2 [[gnu::flatten]] decltype(auto) avx2(Arguments&&... arguments) {
  return kKernel(std::forward<Arguments>(arguments)...);
}

template <auto kKernel, typename... Arguments>
TALOV7_AVX512 [[gnu::flatten]] decltype(auto) avx512(Arguments&&... arguments) {
  return kKernel(std::forward<Arguments>(arguments)...);
}

}  // namespace widths

/// Runs the body of the chosen width, compiled for that width: `kPlain` for any processor, or one that also
/// calls kernels written by hand for the wider ones. They take the same arguments.
template <auto kPlain, auto kAvx2, auto kAvx512, typename... Arguments>
decltype(auto) byWidth(Arguments&&... arguments) {
  switch (kernelWidth()) {
    case KernelWidth::avx512:
      return widths::avx512<kAvx512>(std::forward<Arguments>(arguments)...);
    case KernelWidth::avx2:
      return widths::avx2<kAvx2>(std::forward<Arguments>(arguments)...);
    case KernelWidth::plain:
      break;
  }
  return widths::plain<kPlain>(std::forward<Arguments>(arguments)...);
}

/// Runs `kKernel`, a function marked `TALOV7_VECTORISED`, compiled for the chosen width.
template <auto kKernel, typename... Arguments>
decltype(auto) vectorised(Arguments&&... arguments) {
  return byWidth<kKernel, kKernel, kKernel>(std::forward<Arguments>(arguments)...);
}

#else

template <auto kKernel, typename... Arguments>
[[gnu::flatten]] decltype(auto) vectorised(Arguments&&... arguments) {
  return kKernel(std::forward<Arguments>(arguments)...);
}

#endif

}  // namespace talov7
