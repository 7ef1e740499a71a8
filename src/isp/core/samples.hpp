#pragma once

// Small arithmetic that the modules, kernels and stages share.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/records.hpp"

namespace talov7::isp {

constexpr double kZeroCelsius = 273.15;

/// Temperature maps and tables count in 1/16 K.
constexpr int kStepsPerKelvin = 16;

constexpr std::uint16_t pixAverageOf(bool gainHigh) {
  return gainHigh ? kHighGainPixAverage : kLowGainPixAverage;
}

template <typename Integer>
constexpr Y14 clampY14(Integer value) {
  return static_cast<Y14>(std::clamp<Integer>(value, 0, kY14Max));
}

/// Truncates toward zero, for any value: one beyond the type's range gives the nearer end, and NaN gives 0.
template <typename Integer, typename Real>
constexpr Integer truncateTo(Real value) {
  using Limits = std::numeric_limits<Integer>;
  if (value >= static_cast<Real>(Limits::max())) return Limits::max();
  if (value > static_cast<Real>(Limits::min())) return static_cast<Integer>(value);
  return value <= static_cast<Real>(Limits::min()) ? Limits::min() : 0;
}

/// The same, into the range of a grey value.
constexpr Y14 truncateToY14(float value) {
  return static_cast<Y14>(static_cast<int>(value > 0 ? std::min<float>(value, kY14Max) : 0));
}

/// Copies `count` samples, unless they are in place already.
inline void copySamples(const std::uint16_t* from, std::uint16_t* to, std::size_t count) {
  if (from != to) std::memmove(to, from, count * sizeof(*from));
}

/// The sample that the diagnostic lines show: number 100, or 0 for a buffer without one.
template <typename T>
int probe(std::span<T> samples) {
  constexpr std::size_t kIndex = 100;
  return samples.data() != nullptr && samples.size() > kIndex ? static_cast<int>(samples[kIndex]) : 0;
}

/// The size of a pixel in 4:4:4, RGB and BGR.
constexpr std::size_t kThreeBytes = 3;

constexpr std::size_t pixelBytes(src_format_t format) {
  return format >= SRC_FMT_YUV444 && format <= SRC_FMT_BGR888 ? kThreeBytes : sizeof(Y14);
}

/// A frame buffer as the modules for byte formats see it.
inline std::uint8_t* asBytes(std::uint16_t* samples) {
  return reinterpret_cast<std::uint8_t*>(samples);
}

/// Whether the zoom and the crop after it have anything to do at this rate.
inline bool isZoomed(float rate) {
  return std::fabs(rate - 1.0F) >= 0.01;
}

/// The rows or columns of a zoomed frame: the one rule for the zoom and for the crop after it.
constexpr std::uint16_t zoomedLength(std::uint16_t length, float power) {
  return truncateTo<std::uint16_t>(length * static_cast<double>(power));
}

}  // namespace talov7::isp
