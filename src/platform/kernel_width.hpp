#pragma once

// The one place that chooses how wide the pixel kernels' vectors are. Every kernel that is built for several
// widths asks it at each call, so that one process runs one width throughout, and a run can force any width
// that the processor has: to compare the widths, or to rule the vector code out.

#include <cstdint>
#include <optional>
#include <string_view>

namespace talov7 {

enum class KernelWidth : std::uint8_t {
  /// The portable kernels, as compiled for any x86-64 or ARM64 processor.
  plain,
  /// 256-bit vectors: the x86-64-v3 level (AVX2, FMA, BMI).
  avx2,
  /// 512-bit vectors: the x86-64-v4 level (AVX-512 F, BW, CD, DQ, VL).
  avx512,
};

/// The name that `TALOV7_KERNELS` gives the width: "plain", "avx2" or "avx512".
std::string_view nameOf(KernelWidth width);

/// The width of that name, or none.
std::optional<KernelWidth> kernelWidthNamed(std::string_view name);

/// The widest that this processor runs, and that this build has kernels for.
KernelWidth widestKernelWidth();

/// The width that `wanted` asks for, where `widest` covers it; otherwise `widest`, and a console line that
/// says why. No request, or an empty one, is `widest` without a word.
KernelWidth chooseKernelWidth(const char* wanted, KernelWidth widest);

/// The width that the kernels use: chosen at the first call from `TALOV7_KERNELS` and the processor.
KernelWidth kernelWidth();

/// Makes the kernels use `width` while it lives, and then the width before. The caller makes sure that the
/// processor runs it, or that the kernels' vectors are emulated: only tests do this, on one thread.
class ScopedKernelWidth {
 public:
  explicit ScopedKernelWidth(KernelWidth width);
  ~ScopedKernelWidth();

  ScopedKernelWidth(const ScopedKernelWidth&) = delete;
  ScopedKernelWidth& operator=(const ScopedKernelWidth&) = delete;

 private:
  KernelWidth before_;
};

}  // namespace talov7
