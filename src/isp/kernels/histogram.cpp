/*
 * Finds where a histogram's running sum passes a threshold, and maps images through a curve. Both
 * jobs use one template for 16-bit and 32-bit entries, run through `vectorised`. A look-up that is
 * not given the highest sample scans the image for it first, since that value decides between a
 * plain loop and one that clamps and counts.
 */
#include "isp/kernels/histogram.hpp"

#include <algorithm>
#include <numeric>

#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

template <typename Count>
TALOV7_VECTORISED std::size_t search(Levels<const Count> histogram, std::uint64_t threshold) {
  // A running sum cannot use vectors, but the sum of a whole block can.
  constexpr std::size_t kBlock = 256;
  std::uint64_t sum = 0;
  for (std::size_t bin = 0; bin < kY14Levels; bin += kBlock) {
    const Count* block = &histogram[bin];
    const std::uint64_t after = sum + std::accumulate(block, block + kBlock, std::uint32_t{0});
    // The crossing lies in this block, so the scan below needs no end test. With a threshold of 10
    // and counts of 4, 6 and 1, the sums are 4, 10 and 11, which gives bin 2: equality does not
    // stop it.
    if (after > threshold) {
      while ((sum += histogram[bin]) <= threshold) ++bin;
      return bin;
    }
    sum = after;
  }
  return kY14Levels;
}

TALOV7_VECTORISED Y14 highestOf(std::span<const Y14> input) {
  // An empty image gives 0, which selects the loop without clamping.
  Y14 highest = 0;
  for (const Y14 sample : input) highest = std::max(highest, sample);
  return highest;
}

template <typename Entry>
TALOV7_VECTORISED std::size_t mapThrough(std::span<const Y14> input, Y14 highest, Levels<const Entry> curve,
                                         Y14* output) {
  // A `highest` below the real maximum would skip the clamp and could read past the curve.
  if (highest <= kY14Max) {
#pragma GCC unroll 8
    for (const Y14 sample : input) *output++ = static_cast<Y14>(curve[sample]);
    return 0;
  }
  std::size_t overLimit = 0;
  for (const Y14 sample : input) {
    overLimit += sample > kY14Max;
    *output++ = static_cast<Y14>(curve[std::min<Y14>(sample, kY14Max)]);
  }
  return overLimit;
}

}  // namespace

std::size_t firstBinAbove(Levels<const std::uint16_t> histogram, std::uint64_t threshold) {
  return vectorised<search<std::uint16_t>>(histogram, threshold);
}

std::size_t firstBinAbove(Levels<const std::uint32_t> histogram, std::uint64_t threshold) {
  return vectorised<search<std::uint32_t>>(histogram, threshold);
}

std::size_t lookUp(std::span<const Y14> input, Levels<const std::uint16_t> curve, Y14* output) {
  return lookUp(input, vectorised<highestOf>(input), curve, output);
}

std::size_t lookUp(std::span<const Y14> input, Levels<const std::uint32_t> curve, Y14* output) {
  return lookUp(input, vectorised<highestOf>(input), curve, output);
}

std::size_t lookUp(std::span<const Y14> input, Y14 highest, Levels<const std::uint16_t> curve, Y14* output) {
  return vectorised<mapThrough<std::uint16_t>>(input, highest, curve, output);
}

std::size_t lookUp(std::span<const Y14> input, Y14 highest, Levels<const std::uint32_t> curve, Y14* output) {
  return vectorised<mapThrough<std::uint32_t>>(input, highest, curve, output);
}

}  // namespace talov7::isp
