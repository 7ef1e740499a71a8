#pragma once

// Runs a kernel at the plain width and at each wider one, and expects the same bits from every one.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel_width.hpp"

namespace talov7::test {

/// The widths that the kernels of this program run here: all of them where their vectors are emulated, and
/// otherwise those of the processor.
inline std::vector<KernelWidth> widthsRunHere() {
#ifdef TALOV7_EMULATED_VECTORS
  const KernelWidth widest = KernelWidth::avx512;
#else
  const KernelWidth widest = widestKernelWidth();
#endif
  std::vector<KernelWidth> widths;
  for (int width = 0; width <= static_cast<int>(widest); ++width) widths.push_back(KernelWidth(width));
  return widths;
}

/// `run()` at each wider width equals `run()` at the plain one; `what` names the case.
template <typename Run>
void expectSameAtEveryWidth(const Run& run, const std::string& what) {
  const auto plain = [&] {
    const ScopedKernelWidth scoped(KernelWidth::plain);
    return run();
  }();
  for (const KernelWidth width : widthsRunHere()) {
    if (width == KernelWidth::plain) continue;
    const ScopedKernelWidth scoped(width);
    EXPECT_TRUE(run() == plain) << what << ", " << nameOf(width) << " against plain";
  }
}

using Samples = std::vector<std::uint16_t>;

/// Samples from `lowest` to `highest`, the same for the same seed.
inline Samples randomSamples(std::size_t count, int lowest, int highest, std::uint32_t seed) {
  std::mt19937 random(seed);
  Samples samples(count);
  for (std::uint16_t& sample : samples) sample = lowest + random() % (highest - lowest + 1);
  return samples;
}

/// A frame's samples, and its name for the messages.
struct Frame {
  std::string name;
  Samples samples;
};

/// The frames that each kernel is run on: random ones of 14 and of 16 bits, the ends (0, 16383, 65535) alone
/// and mixed, and a scene of two levels with an edge, which the edge-keeping filters treat apart.
inline std::vector<Frame> framesOf(std::size_t count, std::uint32_t seed) {
  Samples ends(count);
  Samples edge(count);
  const Samples choice = randomSamples(count, 0, 2, seed + 1);
  for (std::size_t i = 0; i < count; ++i) {
    ends[i] = std::array<std::uint16_t, 3>{0, 16383, 65535}[choice[i]];
    edge[i] = (i % 7 < 3 ? 3000 : 9000) + choice[i];
  }
  return {{"random 14 bits", randomSamples(count, 0, 16383, seed)},
          {"random 16 bits", randomSamples(count, 0, 65535, seed)},
          {"narrow noise", randomSamples(count, 8000, 8040, seed)},
          {"zeros", Samples(count, 0)},
          {"all 16383", Samples(count, 16383)},
          {"all 65535", Samples(count, 65535)},
          {"0, 16383 and 65535", ends},
          {"an edge", edge}};
}

/// Image sizes: tiny, odd, just below and above a vector's width, and the camera's.
struct Size {
  std::uint16_t width;
  std::uint16_t height;
};

constexpr Size kSizes[] = {{1, 1}, {2, 2},  {3, 2},  {7, 5},  {8, 3},
                           {9, 4}, {16, 2}, {17, 9}, {33, 7}, {256, 192}};

inline std::string nameOf(Size size, const Frame& frame) {
  return std::to_string(size.width) + " x " + std::to_string(size.height) + ", " + frame.name;
}

}  // namespace talov7::test
