#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ir/arithmetic.hpp"

namespace talov7::ruzuze {

/// The rounded mean of `count` samples (three or more) without the largest and the smallest.
template <typename Sum = std::uint32_t, typename SampleAt>
inline std::uint16_t trimmedMean(std::uint32_t count, SampleAt sampleAt) {
  Sum sum = 0;
  std::uint16_t largest = 0;
  std::uint16_t smallest = UINT16_MAX;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t sample = sampleAt(i);
    sum += sample;
    largest = std::max(largest, sample);
    smallest = std::min(smallest, sample);
  }
  return (sum + (count - 2) / 2 - largest - smallest) / (count - 2);
}

/// The pixel at an offset from a point of the frame; the point's own value when that lies outside.
inline std::uint16_t neighbour(const std::uint16_t* frame, ir::Resolution resolution, ir::PixelPoint centre,
                               std::int64_t dx, std::int64_t dy) {
  if (!inside(resolution, centre.x + dx, centre.y + dy)) dx = dy = 0;
  return frame[(centre.y + dy) * resolution.width + centre.x + dx];
}

inline bool inside(ir::Resolution resolution, ir::PixelPoint point) {
  return ir::inside(resolution, point.x, point.y);
}

}  // namespace talov7::ruzuze
