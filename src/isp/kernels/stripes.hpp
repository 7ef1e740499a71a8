#pragma once

// Stripe correction. A line (a row or a column) that stands out from the lines beside it by much the same
// amount all along is a stripe of the sensor; large differences are the scene's own edges and do not count.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "isp/kernels/exact_mean.hpp"
#include "isp/kernels/padded_row.hpp"
#include "talov7/isp/core/records.hpp"

namespace talov7::isp {

/// The lines that get one offset each.
enum class Axis { rows, columns };

constexpr std::size_t lineCount(Axis axis, ImageSize size) {
  return axis == Axis::rows ? size.height : size.width;
}

constexpr std::size_t lineLength(Axis axis, ImageSize size) {
  return axis == Axis::rows ? size.width : size.height;
}

/// The mean of a pixel's neighbours minus the pixel, from the sum of a window that holds both.
/// `neighbourMean` gives the truncated mean of a sum of the neighbours, as `ExactMean` does.
template <typename Mean>
inline std::int16_t stripeDifference(std::uint32_t windowSum, Y14 pixel, Mean neighbourMean) {
  const std::uint32_t neighbours = windowSum - pixel;
  return static_cast<std::int16_t>(neighbourMean(neighbours) - pixel);
}

/// Whether a window that reaches `reach` samples to either side of a pixel holds few enough neighbours for
/// `ExactMean::ofSmallSum`.
constexpr bool fewNeighbours(int reach) {
  return reach <= static_cast<int>(ExactMean::kSmallSumSamples / 2);
}

/// Which differences count towards a line's offset, and how many it takes.
struct StripeLimits {
  std::uint16_t threshold_diff;
  std::uint16_t threshold_num;

  bool admits(std::int16_t difference) const { return std::abs(difference) <= threshold_diff; }

  /// How many admitted differences a signed 16-bit sum holds, whatever their signs: at least 1.
  int inSmallSum() const {
    return std::max(static_cast<int>(INT16_MAX / std::max<int>(threshold_diff, 1)), 1);
  }

  /// The offset of a line whose `count` admitted differences add up to `sum`.
  std::int16_t offset(std::int32_t sum, std::int32_t count) const {
    return static_cast<std::int16_t>(count == 0 || count < threshold_num ? 0 : sum / count);
  }
};

/// Working memory of the functions below, for one frame size. False when there was none.
struct StripeScratch {
  explicit StripeScratch(ImageSize size)
      : paddedRow(size.width, size.width),
        zeros(size.width),
        window(size.width),
        quotients(size.width),
        remainders(size.width),
        sums(size.width),
        smallSums(size.width),
        counts(size.width),
        neighbours(size.width),
        reciprocals(size.width) {}

  explicit operator bool() const {
    return paddedRow && zeros && window && quotients && remainders && sums && smallSums && counts &&
           neighbours && reciprocals;
  }

  PaddedRow<std::uint32_t> paddedRow;
  Buffer<Y14> zeros;  ///< A row beyond the frame.
  Buffer<std::uint32_t> window;
  Buffer<std::uint16_t> quotients;   ///< A window's, for a count of neighbours that is a power of two.
  Buffer<std::uint16_t> remainders;  ///< Of the same division.
  Buffer<std::int32_t> sums;         ///< Of the admitted differences of each line.
  Buffer<std::int16_t> smallSums;    ///< Of those of each line that `StripeLimits::inSmallSum` allows.
  Buffer<std::uint16_t> counts;      ///< Of the admitted differences of each line: no more than its length.
  Buffer<std::int32_t> neighbours;
  Buffer<float> reciprocals;  ///< Of the counts of neighbours, for `ExactMean`.
};

/// The offset of every line, from the differences of its pixels: each the truncated mean of the pixels at the
/// same place in the up to `reach` lines to either side, minus the pixel.
void stripeOffsets(Axis axis, std::span<const Y14> in, std::span<std::int16_t> offsets, ImageSize size,
                   int reach, StripeLimits limits, StripeScratch& scratch);

/// Adds each row's offset to its pixels. The sums wrap. `out` may be `in`.
void hbc_cal(std::span<const Y14> in, std::span<const std::int16_t> offsets, std::span<Y14> out,
             ImageSize size);

/// Adds each column's offset to its pixels. The sums wrap. `out` may be `in`.
void vbc_cal(std::span<const Y14> in, std::span<const std::int16_t> offsets, std::span<Y14> out,
             ImageSize size);

}  // namespace talov7::isp
