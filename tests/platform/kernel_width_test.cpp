/*
 * Checks how the width of the kernels is chosen from a request and the widest the processor has,
 * and how a scope overrides that choice for a while. The choice takes both as arguments, so
 * refusals can be tested on any machine.
 */
#include "platform/kernel_width.hpp"

#include <gtest/gtest.h>

#include "harness/harness.hpp"

namespace talov7::test {
namespace {

TEST(KernelWidth, ARequestIsTakenWhereTheProcessorHasItAndOtherwiseRefusedWithALine) {
  struct Case {
    const char* wanted;
    KernelWidth widest;
    KernelWidth chosen;
    const char* line;
  };
  // A null or empty request means the widest, without a line. An unknown or too wide one falls
  // back to the widest and says so. Names must match exactly: "AVX2" is unknown, and so is "avx2
  // ", whose space shows up in the line.
  const Case cases[] = {
      {nullptr, KernelWidth::avx512, KernelWidth::avx512, ""},
      {"", KernelWidth::avx2, KernelWidth::avx2, ""},
      {"plain", KernelWidth::avx512, KernelWidth::plain, ""},
      {"avx2", KernelWidth::avx512, KernelWidth::avx2, ""},
      {"avx2", KernelWidth::avx2, KernelWidth::avx2, ""},
      {"avx512", KernelWidth::avx512, KernelWidth::avx512, ""},
      {"avx512", KernelWidth::avx2, KernelWidth::avx2,
       "TALOV7_KERNELS=avx512 is beyond this processor: the kernels use avx2\n"},
      {"avx2", KernelWidth::plain, KernelWidth::plain,
       "TALOV7_KERNELS=avx2 is beyond this processor: the kernels use plain\n"},
      {"AVX2", KernelWidth::avx2, KernelWidth::avx2,
       "TALOV7_KERNELS=AVX2 is none of plain, avx2 and avx512: the kernels use avx2\n"},
      {"avx2 ", KernelWidth::avx512, KernelWidth::avx512,
       "TALOV7_KERNELS=avx2  is none of plain, avx2 and avx512: the kernels use avx512\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(chooseKernelWidth(c.wanted, c.widest), c.chosen) << (c.wanted ? c.wanted : "none");
    EXPECT_EQ(console.take(), c.line);
  }
}

TEST(KernelWidth, AForcedWidthHoldsWhileItsScopeLastsAndTheChosenOneReturns) {
  const KernelWidth chosen = kernelWidth();
  // This comparison relies on the enumerators rising from narrow to wide.
  EXPECT_LE(chosen, widestKernelWidth());
  {
    const ScopedKernelWidth plain(KernelWidth::plain);
    EXPECT_EQ(kernelWidth(), KernelWidth::plain);
  }
  EXPECT_EQ(kernelWidth(), chosen);
}

}  // namespace
}  // namespace talov7::test
