/*
 * Settles one vector width for the process and keeps it in an atomic that every later call reads.
 * The first call of `kernelWidth` weighs the environment's request against what the processor
 * supports. A scoped override replaces the stored value and puts the earlier one back when it
 * ends.
 */
#include "platform/kernel_width.hpp"

#include <atomic>
#include <cstdlib>

#include "platform/vectorised.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

// A name's position is the value of its enumerator, so both lists must keep the same order: "avx2"
// at index 1 is `KernelWidth::avx2`.
constexpr std::string_view kNames[] = {"plain", "avx2", "avx512"};

/// None until the first call of `kernelWidth`.
constexpr int kUnchosen = -1;
std::atomic<int> chosen = kUnchosen;

}  // namespace

std::string_view nameOf(KernelWidth width) {
  return kNames[static_cast<std::size_t>(width)];
}

std::optional<KernelWidth> kernelWidthNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (kNames[i] == name) return static_cast<KernelWidth>(i);
  }
  return std::nullopt;
}

KernelWidth widestKernelWidth() {
#ifdef TALOV7_WIDTH_KERNELS
  // The wider level is asked first, because a processor that has it supports the narrower one too.
  if (__builtin_cpu_supports("x86-64-v4")) return KernelWidth::avx512;
  if (__builtin_cpu_supports("x86-64-v3")) return KernelWidth::avx2;
#endif
  return KernelWidth::plain;
}

KernelWidth chooseKernelWidth(const char* wanted, KernelWidth widest) {
  if (wanted == nullptr || *wanted == '\0') return widest;
  const std::optional<KernelWidth> width = kernelWidthNamed(wanted);
  if (!width) {
    console::log("TALOV7_KERNELS=%s is none of plain, avx2 and avx512: the kernels use %s", wanted,
                 nameOf(widest).data());
    return widest;
  }
  // Enumerators are ordered from narrow to wide: avx512 (2) wanted where avx2 (1) is the widest
  // falls back to avx2.
  if (*width > widest) {
    console::log("TALOV7_KERNELS=%s is beyond this processor: the kernels use %s", wanted,
                 nameOf(widest).data());
    return widest;
  }
  return *width;
}

KernelWidth kernelWidth() {
  int width = chosen.load(std::memory_order_relaxed);
  if (width == kUnchosen) [[unlikely]] {
    // The first callers may race, but only one of them chooses, and prints.
    static const KernelWidth first = chooseKernelWidth(std::getenv("TALOV7_KERNELS"), widestKernelWidth());
    int unchosen = kUnchosen;
    // Only replaces `kUnchosen`, so a late first caller cannot overwrite a width that a
    // `ScopedKernelWidth` has stored meanwhile; the load below then returns that one.
    chosen.compare_exchange_strong(unchosen, static_cast<int>(first), std::memory_order_relaxed);
    width = chosen.load(std::memory_order_relaxed);
  }
  return static_cast<KernelWidth>(width);
}

ScopedKernelWidth::ScopedKernelWidth(KernelWidth width) : before_(kernelWidth()) {
  chosen.store(static_cast<int>(width), std::memory_order_relaxed);
}

ScopedKernelWidth::~ScopedKernelWidth() {
  chosen.store(static_cast<int>(before_), std::memory_order_relaxed);
}

}  // namespace talov7
