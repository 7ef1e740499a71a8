#pragma once

// What the tone-mapping versions share: searching a histogram, and looking an image up in a curve.

#include <cstddef>
#include <cstdint>
#include <span>

#include "talov7/isp/core/records.hpp"

namespace talov7::isp {

/// One entry for each grey level.
template <typename T>
using Levels = std::span<T, kY14Levels>;

template <typename T>
Levels<T> levelsAt(T* table) {
  return Levels<T>(table, kY14Levels);
}

/// The first bin at which the running sum exceeds `threshold`; `kY14Levels` when it never does.
std::size_t firstBinAbove(Levels<const std::uint16_t> histogram, std::uint64_t threshold);
std::size_t firstBinAbove(Levels<const std::uint32_t> histogram, std::uint64_t threshold);

/// Each output sample is the low 16 bits of its input's entry. Inputs above 16383 get the last entry, and the
/// result is their number. The output may be the input. A caller that knows the highest input sample, as a
/// count of the image does, spares the look-up a pass to find it.
std::size_t lookUp(std::span<const Y14> input, Levels<const std::uint16_t> curve, Y14* output);
std::size_t lookUp(std::span<const Y14> input, Levels<const std::uint32_t> curve, Y14* output);
std::size_t lookUp(std::span<const Y14> input, Y14 highest, Levels<const std::uint16_t> curve, Y14* output);
std::size_t lookUp(std::span<const Y14> input, Y14 highest, Levels<const std::uint32_t> curve, Y14* output);

}  // namespace talov7::isp
