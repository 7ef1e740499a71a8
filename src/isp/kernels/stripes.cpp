#include "isp/kernels/stripes.hpp"

#include <algorithm>

#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

template <typename T>
T* rowOf(std::span<T> frame, ImageSize size, int y) {
  return frame.data() + static_cast<std::size_t>(y) * size.width;
}

TALOV7_VECTORISED void rowOffsets(std::span<const std::int16_t> differences, std::span<std::int16_t> offsets,
                                  ImageSize size, StripeLimits limits) {
  for (int y = 0; y < size.height; ++y) {
    const std::int16_t* row = rowOf(differences, size, y);
    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (int x = 0; x < size.width; ++x) {
      const int admitted = limits.admits(row[x]);
      sum += row[x] & -admitted;
      count += admitted;
    }
    offsets[y] = limits.offset(sum, count);
  }
}

// All columns advance together, so that memory is read in order.
TALOV7_VECTORISED void columnOffsets(std::span<const std::int16_t> differences,
                                     std::span<std::int16_t> offsets, ImageSize size, StripeLimits limits,
                                     StripeScratch& scratch) {
  std::int32_t* sums = scratch.sums.data();
  std::int32_t* counts = scratch.counts.data();
  std::fill_n(sums, size.width, 0);
  std::fill_n(counts, size.width, 0);
  for (int y = 0; y < size.height; ++y) {
    const std::int16_t* row = rowOf(differences, size, y);
    for (int x = 0; x < size.width; ++x) {
      const int admitted = limits.admits(row[x]);
      sums[x] += row[x] & -admitted;
      counts[x] += admitted;
    }
  }
  for (int x = 0; x < size.width; ++x) offsets[x] = limits.offset(sums[x], counts[x]);
}

// The window's sums slide down the frame, so the cost does not depend on the reach.
TALOV7_VECTORISED void rowDifferences(std::span<const Y14> in, std::span<std::int16_t> differences,
                                      ImageSize size, int reach, StripeScratch& scratch) {
  std::uint32_t* window = scratch.window.data();
  std::fill_n(window, size.width, 0U);
  int top = 0;
  int end = 0;
  for (int y = 0; y < size.height; ++y) {
    for (; end < std::min<int>(y + reach + 1, size.height); ++end) {
      const Y14* entering = rowOf(in, size, end);
      for (int x = 0; x < size.width; ++x) window[x] += entering[x];
    }
    if (top < y - reach) {
      const Y14* leaving = rowOf(in, size, top++);
      for (int x = 0; x < size.width; ++x) window[x] -= leaving[x];
    }
    const ExactMean mean(end - top - 1);
    const Y14* row = rowOf(in, size, y);
    std::int16_t* result = rowOf(differences, size, y);
    if (fewNeighbours(reach)) {
      for (int x = 0; x < size.width; ++x) result[x] = stripeDifference<true>(window[x], row[x], mean);
    } else {
      for (int x = 0; x < size.width; ++x) result[x] = stripeDifference(window[x], row[x], mean);
    }
  }
}

// Each row is laid between zeros, so that the border differs only in the count of neighbours.
TALOV7_VECTORISED void columnDifferences(std::span<const Y14> in, std::span<std::int16_t> differences,
                                         ImageSize size, int reach, StripeScratch& scratch) {
  const int width = size.width;
  const int farthest = std::min(reach, width - 1);
  std::int32_t* counts = scratch.counts.data();
  for (int x = 0; x < width; ++x) counts[x] = std::min(x, reach) + std::min(width - 1 - x, reach);
  // A division each: worked out once, not in every row.
  float* reciprocals = scratch.reciprocals.data();
  for (int x = 0; x < width; ++x) reciprocals[x] = ExactMean::reciprocalOf(counts[x]);

  std::uint32_t* __restrict window = scratch.window.data();
  std::uint32_t* __restrict padded = scratch.paddedRow.data();
  for (int y = 0; y < size.height; ++y) {
    const Y14* row = rowOf(in, size, y);
    for (int x = 0; x < width; ++x) window[x] = padded[x] = row[x];
    // Two distances at a time spare half the loads and stores of the window.
    int distance = 1;
    for (; distance < farthest; distance += 2) {
      const int next = distance + 1;
      for (int x = 0; x < width; ++x)
        window[x] += padded[x - distance] + padded[x + distance] + padded[x - next] + padded[x + next];
    }
    for (; distance <= farthest; ++distance) {
      for (int x = 0; x < width; ++x) window[x] += padded[x - distance] + padded[x + distance];
    }
    std::int16_t* result = rowOf(differences, size, y);
    if (fewNeighbours(farthest)) {
      for (int x = 0; x < width; ++x)
        result[x] = stripeDifference<true>(window[x], row[x], ExactMean(counts[x], reciprocals[x]));
    } else {
      for (int x = 0; x < width; ++x)
        result[x] = stripeDifference(window[x], row[x], ExactMean(counts[x], reciprocals[x]));
    }
  }
}

TALOV7_VECTORISED void addRowOffsets(std::span<const Y14> in, std::span<const std::int16_t> offsets,
                                     std::span<Y14> out, ImageSize size) {
  for (int y = 0; y < size.height; ++y) {
    const Y14* row = rowOf(in, size, y);
    Y14* result = rowOf(out, size, y);
    const std::int16_t offset = offsets[y];
    for (int x = 0; x < size.width; ++x) result[x] = static_cast<Y14>(row[x] + offset);
  }
}

TALOV7_VECTORISED void addColumnOffsets(std::span<const Y14> in, std::span<const std::int16_t> offsets,
                                        std::span<Y14> out, ImageSize size) {
  for (int y = 0; y < size.height; ++y) {
    const Y14* row = rowOf(in, size, y);
    Y14* result = rowOf(out, size, y);
    for (int x = 0; x < size.width; ++x) result[x] = static_cast<Y14>(row[x] + offsets[x]);
  }
}

}  // namespace

void hbc_diff(std::span<const Y14> in, std::span<std::int16_t> differences, ImageSize size, int reach,
              StripeScratch& scratch) {
  rowDifferences(in, differences, size, reach, scratch);
}

void vbc_diff(std::span<const Y14> in, std::span<std::int16_t> differences, ImageSize size, int reach,
              StripeScratch& scratch) {
  columnDifferences(in, differences, size, reach, scratch);
}

void stripeOffsets(Axis axis, std::span<const std::int16_t> differences, std::span<std::int16_t> offsets,
                   ImageSize size, StripeLimits limits, StripeScratch& scratch) {
  if (axis == Axis::rows) {
    rowOffsets(differences, offsets, size, limits);
  } else {
    columnOffsets(differences, offsets, size, limits, scratch);
  }
}

void hbc_cal(std::span<const Y14> in, std::span<const std::int16_t> offsets, std::span<Y14> out,
             ImageSize size) {
  addRowOffsets(in, offsets, out, size);
}

void vbc_cal(std::span<const Y14> in, std::span<const std::int16_t> offsets, std::span<Y14> out,
             ImageSize size) {
  addColumnOffsets(in, offsets, out, size);
}

}  // namespace talov7::isp
